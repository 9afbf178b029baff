/*
 * Checks and fills in the SEED codes of a miniSEED export. ResolveMseedCodes replaces each empty
 * requested field with a default: network "XX", a station code built from the header's object
 * name, location "00", and a channel code from the band of the rate, the header's quantity and the
 * channel number. It then checks every code with CheckMseedCode and stops at the first failure,
 * which MseedCodeProblemText turns into text. The character rule and the per-field length limits
 * are shared by the checks and the messages.
 */
#include "store/mseed_codes.h"

namespace quorvel {

namespace {

// Only upper-case ASCII letters and digits pass, so lower case is rejected here;
// DefaultStationCode upper-cases letters before it calls this.
bool IsCodeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The 0 after the switch is reached only for a value outside the four enumerators.
std::size_t LongestCode(MseedCodeField field) {
    switch (field) {
    case MseedCodeField::Network:
        return 2;
    case MseedCodeField::Station:
        return 5;
    case MseedCodeField::Location:
        return 2;
    case MseedCodeField::Channel:
        return 3;
    }
    return 0;
}

} // namespace

// The checks run in a fixed order: empty, then characters, then length, then the exact channel
// length. Location may be empty, so a blank location passes. Example: channel "bhz" gives
// BadCharacter before any length check, and channel "BH" passes TooLong (2 is not above 3) but
// gets NotThree.
MseedCodeProblem CheckMseedCode(MseedCodeField field, const std::string& code) {
    if (code.empty() && field != MseedCodeField::Location) return MseedCodeProblem::Empty;
    for (char c : code)
        if (!IsCodeCharacter(c)) return MseedCodeProblem::BadCharacter;
    if (code.size() > LongestCode(field)) return MseedCodeProblem::TooLong;
    if (field == MseedCodeField::Channel && code.size() != 3) return MseedCodeProblem::NotThree;
    return MseedCodeProblem::None;
}

const char* MseedCodeFieldName(MseedCodeField field) {
    switch (field) {
    case MseedCodeField::Network:
        return "network";
    case MseedCodeField::Station:
        return "station";
    case MseedCodeField::Location:
        return "location";
    case MseedCodeField::Channel:
        return "channel";
    }
    return "";
}

std::string MseedCodeProblemText(MseedCodeField field, const std::string& code,
                                 MseedCodeProblem problem) {
    // Built once for the three messages that quote the code; Empty uses its own wording because
    // there is nothing to quote.
    const std::string what = std::string(MseedCodeFieldName(field)) + " code \"" + code + "\"";
    switch (problem) {
    case MseedCodeProblem::None:
        return {};
    case MseedCodeProblem::Empty:
        return std::string("the ") + MseedCodeFieldName(field) + " code is empty";
    case MseedCodeProblem::TooLong:
        return what + " is longer than " + std::to_string(LongestCode(field)) + " characters";
    case MseedCodeProblem::NotThree:
        return what + " is not 3 characters (band, instrument, orientation)";
    case MseedCodeProblem::BadCharacter:
        return what + " may hold only upper-case letters A-Z and digits 0-9";
    }
    return {};
}

// Reads the bytes of ObjectName[1] until a NUL or until five characters are kept; lower-case ASCII
// is upper-cased and other non-code bytes are dropped without ending the scan. Example: "Kiev-2
// bridge" gives K, I, E, V, then '-' is dropped, then 2, which gives "KIEV2".
std::string DefaultStationCode(const ResultHeader& h) {
    std::string code;
    for (std::uint8_t b : h.ObjectName[1]) {
        if (b == 0 || code.size() == 5) break;
        const char c = static_cast<char>(b);
        if (c >= 'a' && c <= 'z')
            code.push_back(static_cast<char>(c - 'a' + 'A'));
        else if (IsCodeCharacter(c))
            code.push_back(c);
    }
    return code.empty() ? "QRVL" : code;
}

// The thresholds are tried from highest to lowest, so the first one the rate meets wins; the upper
// bands include their bound and the lower ones exclude it. Examples: 100 Hz gives E, exactly 1 Hz
// gives L, and zero, a negative rate or NaN fails every test and gives R.
char MseedBandCode(double rate) {
    if (rate >= 5000) return 'J';
    if (rate >= 1000) return 'G';
    if (rate >= 250) return 'D';
    if (rate >= 80) return 'E';
    if (rate >= 10) return 'S';
    if (rate > 1) return 'M';
    if (rate > 0.5) return 'L';
    if (rate > 0.05) return 'V';
    if (rate > 0.005) return 'U';
    return 'R';
}

std::string DefaultChannelCode(double rate, int quantity, int channel) {
    // Any quantity other than acceleration or voltage gets 'H'; a channel outside 1..4 gets
    // orientation '1'. Example: 200 Hz, acceleration, channel 3 gives "ENZ".
    const char instrument = quantity == kAcceleration ? 'N' : quantity == kVoltage ? 'Y' : 'H';
    static constexpr char kOrientation[] = {'1', '2', 'Z', '3'};
    const char orientation = channel >= 1 && channel <= 4 ? kOrientation[channel - 1] : '1';
    return {MseedBandCode(rate), instrument, orientation};
}

std::optional<MseedStreamCodes> ResolveMseedCodes(const MseedCodes& asked, const ResultHeader& h,
                                                  double rate, std::string* problem) {
    MseedStreamCodes out;
    out.Network = asked.Network.empty() ? "XX" : asked.Network;
    out.Station = asked.Station.empty() ? DefaultStationCode(h) : asked.Station;
    // value_or keeps an explicit "" as a blank location, while an absent location becomes "00".
    out.Location = asked.Location.value_or("00");
    for (int k = 1; k <= 4; ++k) {
        const std::string& c = asked.Channels[static_cast<std::size_t>(k - 1)];
        out.Channels[static_cast<std::size_t>(k - 1)] =
            c.empty() ? DefaultChannelCode(rate, h.Quantity, k) : c;
    }
    // Because of || short-circuiting and the early return in the loop, only the first failing code
    // writes *problem; problem may be null.
    const auto check = [&](MseedCodeField field, const std::string& code) {
        const MseedCodeProblem p = CheckMseedCode(field, code);
        if (p != MseedCodeProblem::None && problem) *problem = MseedCodeProblemText(field, code, p);
        return p == MseedCodeProblem::None;
    };
    if (!check(MseedCodeField::Network, out.Network) ||
        !check(MseedCodeField::Station, out.Station) ||
        !check(MseedCodeField::Location, out.Location))
        return std::nullopt;
    for (const std::string& c : out.Channels)
        if (!check(MseedCodeField::Channel, c)) return std::nullopt;
    return out;
}

} // namespace quorvel
