#pragma once
// The values a decrement protocol prints for one Decr result: the date and
// time of the measurement, and the period and logarithmic decrement along the
// axes X, Y and Z, which are channels 1, 2 and 3 (channel 4 is not used).
// Either computed here from the result's stored signals, or handed in ready
// as texts (given values, from the registration spectrum window).

#include "core/result_kind.h"
#include "dsp/tab_state.h"
#include "store/project.h"
#include "store/working_folder.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

constexpr int kProtocolAxisCount = 3; // X, Y, Z = channels 1, 2, 3

// What a value cell shows when its axis could not be computed.
inline constexpr const char* kProtocolNoValue = "-";

// The eight free-text fields of a protocol, in the order of the window.
enum ProtocolField : int {
    kFieldObjectAddr,
    kFieldObjectAssignment,
    kFieldFirmName,
    kFieldCustomer,
    kFieldPost1,
    kFieldPost2,
    kFieldInitials1,
    kFieldInitials2,
};
constexpr int kProtocolFieldCount = 8;
using ProtocolFields = std::array<std::string, kProtocolFieldCount>;

// The placeholder of a field nobody filled in.
inline constexpr const char* kEmptyFieldText = "...";

// The report variable of a field ("ObjectAddr", ..., "Initials2").
const char* ProtocolFieldName(int field);
// The field a variable name stands for.
std::optional<int> ProtocolFieldOf(std::string_view name);
// False when any field still shows the placeholder "...": the protocol is
// then refused (an empty field is accepted).
bool ProtocolFieldsFilled(const ProtocolFields& fields);

// The seven texts of a protocol page.
struct ProtocolValues {
    std::string MeasDateTime;
    std::array<std::string, kProtocolAxisCount> Period;    // X, Y, Z
    std::array<std::string, kProtocolAxisCount> Decrement; // X, Y, Z
    // Set: the texts were handed in and are printed unchanged.
    bool ValuesGiven = false;
};

// The numbers computed for one result. A period of 0 marks an axis that was
// not computed (channel absent, container or signal file missing).
struct DecrProtocolNumbers {
    bool HeaderFound = false;
    std::string MeasDateTime;                          // DateText + ", " + TimeText
    std::array<float, kProtocolAxisCount> Period{};    // s
    std::array<float, kProtocolAxisCount> Decrement{}; // only meaningful with a period
    // Distance of the half-power crossings in lines, and whether the spectrum
    // resolves it (at least kResolvedWidthLines; false for an axis not
    // computed).
    std::array<float, kProtocolAxisCount> HalfPowerWidthLines{};
    std::array<bool, kProtocolAxisCount> Resolved{};
    // The decrement of the free decay in time (decay_decrement.h); cycles 0
    // when there is none.
    std::array<float, kProtocolAxisCount> DecayDecrement{};
    std::array<int, kProtocolAxisCount> DecayCycles{};
};

// One printing of protocols: the eight field texts, the language of the
// titles, the number of protocols, and the values of
// protocol r (0-based), asked for as each one is laid out.
struct DecrProtocolDocument {
    ProtocolFields Fields;
    quorvel::Lang Lang = quorvel::Lang::English;
    int Count = 0;
    std::function<ProtocolValues(int record)> Values;
};

// The value of a protocol page's variable: the titles "ProtocolTitle" (P20)
// and "ObjectAddrTitle" .. "DecrementZTitle" (P6 .. P16) in lang, the eight
// fields, "MeasDateTime", "PeriodX" .. "DecrementZ"; any other name is
// returned as it stands.
std::string DecrProtocolVariable(std::string_view name, const ProtocolFields& fields,
                                 const ProtocolValues& values, Lang lang);

// The rows of the Decr table a protocol run prints: the top row of the
// selection (1-based) and the number of protocols.
struct ProtocolRecordRange {
    int FirstRow = 1;
    int Count = 1;
};
// A single-row selection prints one protocol, a block bottom - top + 1.
ProtocolRecordRange ProtocolRangeOfSelection(int top, int bottom);

// The protocol's work folder: the working folder + "DecrReport/".
std::string DecrReportFolder(const WorkingFolder& folder);

// Limits a decrement amplitude spectrum (1000 lines at step df, 0.1 or
// 0.01 Hz) to [minHz, maxHz] whole hertz: n = floor(min / df), one less when
// n > 0 and min <= n * df, clears lines 0 .. n - 1; m = floor(max / df), one
// more when max >= m * df, clears lines m - 1 .. 999 (quotients and products
// rounded to float). A line exactly at min or max stays.
void LimitProtocolSpectrum(float* p, float df, int minHz, int maxHz);

// Computes the protocol numbers of Decr result index (0-based) of the open
// project. workFolder (ending in "/") receives the extracted signal files; it
// is emptied before and after. range is the Decr tab's "Range, Hz" box.
DecrProtocolNumbers ComputeDecrProtocol(const ProjectStore& store, int index,
                                        const std::string& workFolder, const BandRange& range);

// Texts of computed numbers: a period "0.0000" when it is not 0, else "-"; a
// decrement "0.000 000" when the period of its axis is not 0, else "-". A
// result whose header could not be read shows "-" for its date too.
ProtocolValues ProtocolValueTexts(const DecrProtocolNumbers& numbers);
// The same with the decay decrement in place of every decrement the spectrum
// does not resolve, where the decay gives one (decayForUnresolved); the
// printed form stays as it is.
ProtocolValues ProtocolValueTexts(const DecrProtocolNumbers& numbers, bool decayForUnresolved);

// The axes (0 X, 1 Y, 2 Z) of computed numbers whose decrement the spectrum
// does not resolve (a period was computed, its half-power width is under
// kResolvedWidthLines).
std::vector<int> UnresolvedAxes(const DecrProtocolNumbers& numbers);

// What the protocol window says before it prints protocols with unresolved
// decrements: each such axis with its measurement, width in lines and decay
// decrement, and the offer to print the decay decrements instead (lang 0
// Russian, 1 English). Empty when every decrement is resolved.
std::string UnresolvedProtocolQuestion(const std::vector<DecrProtocolNumbers>& records, Lang lang);
std::string ProtocolPeriodText(float period);
std::string ProtocolDecrementText(float decrement, float period);

// Given values: the seven texts as handed in, flagged as given.
ProtocolValues GivenProtocolValues(std::string measDateTime,
                                   std::array<std::string, kProtocolAxisCount> periods,
                                   std::array<std::string, kProtocolAxisCount> decrements);

} // namespace quorvel
