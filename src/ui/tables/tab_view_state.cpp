/*
 * Helpers that work out a result tab's view values: the channel button kept after the enabled mask
 * changes, the origin texts of a quantity, and the path of a registration's float signal file.
 */
#include "ui/tables/tab_view_state.h"

#include "core/messages.h"

namespace quorvel {

// Bit k of mask enables channel k+1. Example: pressed 3 with mask 0b0010 skips disabled channel 3,
// finds bit 0 clear and bit 1 set, and returns 2; pressed 0 ("All") or out of range returns 0.
int ChannelAfterMask(int pressed, std::uint8_t mask) {
    if (pressed < 1 || pressed > 4) return 0;
    if ((mask >> (pressed - 1)) & 1) return pressed;
    for (int candidate = 1; candidate <= 4; ++candidate) {
        if (candidate == pressed) continue;
        if ((mask >> (candidate - 1)) & 1) return candidate;
    }
    return pressed;
}

bool OriginTexts(ResultKind kind, int quantity, std::string& caption, std::string& hint,
                 std::string& axisTitle) {
    // Message-table entries: caption, hint, axis title.
    int c = 0;
    int h = 0;
    int a = 0;
    // Displacement and velocity share the velocity hint and axis title.
    switch (quantity) {
    case kDisplacement:
        c = msg::Displacement, h = msg::OriginVelocity, a = msg::VelocityAxis;
        break;
    case kVelocity:
        c = msg::Velocity, h = msg::OriginVelocity, a = msg::VelocityAxis;
        break;
    case kSeismicSignal:
        if (kind != ResultKind::Reg) return false;
        c = msg::SeismicSignal, h = msg::OriginSeismic, a = msg::SeismicAxis;
        break;
    case kVoltage:
        c = msg::Voltage, h = msg::OriginVoltage, a = msg::VoltageAxis;
        break;
    case kAcceleration:
        c = msg::Acceleration, h = msg::OriginAcceleration, a = msg::AccelerationAxis;
        break;
    default:
        return false;
    }
    // The outputs are written only on success, so an unknown quantity leaves the caller's texts
    // untouched.
    caption = Msg(c);
    hint = Msg(h);
    axisTitle = Msg(a);
    return true;
}

std::string RegFloatSignalFile(const std::string& unpackFolder, int quantity, int channel) {
    const std::string letter = QuantityFileLetter(quantity);
    if (letter.empty() || channel < 1 || channel > 4) return {};
    // The folder is joined without a separator, so unpackFolder must already end with one.
    return unpackFolder + "TmpFloatSignal" + letter + std::to_string(channel) + ".bin";
}

} // namespace quorvel
