#pragma once
// The station codes of a miniSEED export (network, station, location and
// one channel code per meter channel), their defaults and the limits SEED
// puts on them.

#include "store/result_header.h"

#include <array>
#include <optional>
#include <string>

namespace quorvel {

// Codes asked for by the user; an absent or empty field takes its default.
struct MseedCodes {
    std::string Network;                 // default "XX"
    std::string Station;                 // default from the Latin object name
    std::optional<std::string> Location; // default "00"; "" is a blank location
    std::array<std::string, 4> Channels; // channels 1..4; default by rate and quantity
};

// The codes written into the records of one result.
struct MseedStreamCodes {
    std::string Network, Station, Location;
    std::array<std::string, 4> Channels;
};

enum class MseedCodeField { Network, Station, Location, Channel };
enum class MseedCodeProblem { None, Empty, TooLong, NotThree, BadCharacter };

// What SEED finds wrong with a code for a field: network 1-2 characters,
// station 1-5, location 0-2, channel exactly 3; upper-case Latin letters and
// digits only.
MseedCodeProblem CheckMseedCode(MseedCodeField field, const std::string& code);
// "network", "station", "location", "channel".
const char* MseedCodeFieldName(MseedCodeField field);
// English text of a problem, e.g. station code "AB-1" may hold only
// upper-case letters A-Z and digits 0-9.
std::string MseedCodeProblemText(MseedCodeField field, const std::string& code,
                                 MseedCodeProblem problem);

// Station code from the object's Latin (English) name: its letters and
// digits, upper case, at most 5; "QRVL" when none is left.
std::string DefaultStationCode(const ResultHeader& h);
// Band code of SEED's appendix A for a short-period sensor at this rate
// (J from 5000 Hz, G from 1000, D from 250, E from 80, S from 10, ...).
char MseedBandCode(double rateHz);
// Band, instrument (N acceleration, H velocity and seismic signal, Y
// voltage) and orientation (1, 2, Z, 3 for channels 1..4).
std::string DefaultChannelCode(double rateHz, int quantity, int channel);

// The codes with their defaults filled in. nullopt when one breaks SEED's
// limits; *problem then says which and why.
std::optional<MseedStreamCodes> ResolveMseedCodes(const MseedCodes& asked, const ResultHeader& h,
                                                  double rateHz, std::string* problem = nullptr);

} // namespace quorvel
