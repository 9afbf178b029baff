#include "ui/tables/tab_view_state.h"

#include "core/messages.h"

namespace quorvel {

int ChannelAfterMask(int pressed, std::uint8_t mask) {
    if (pressed < 1 || pressed > 4) return 0;
    if ((mask >> (pressed - 1)) & 1) return pressed;
    for (int candidate = 1; candidate <= 4; ++candidate) {
        if (candidate == pressed) continue;
        if ((mask >> (candidate - 1)) & 1) return candidate;
    }
    return pressed;
}

bool OriginTexts(int kind, int quantity, std::string& caption, std::string& hint,
                 std::string& axisTitle) {
    // Message-table entries: caption, hint, axis title.
    int c = 0;
    int h = 0;
    int a = 0;
    switch (quantity) {
    case kDisplacement:
        c = 120, h = 126, a = 116;
        break;
    case kVelocity:
        c = 119, h = 126, a = 116;
        break;
    case kSeismicSignal:
        if (kind != 2) return false;
        c = 122, h = 124, a = 113;
        break;
    case kVoltage:
        c = 121, h = 123, a = 112;
        break;
    case kAcceleration:
        c = 118, h = 125, a = 115;
        break;
    default:
        return false;
    }
    caption = Msg(c);
    hint = Msg(h);
    axisTitle = Msg(a);
    return true;
}

std::string RegFloatSignalFile(const std::string& unpackFolder, int quantity, int channel) {
    const std::string letter = QuantityFileLetter(quantity);
    if (letter.empty() || channel < 1 || channel > 4) return {};
    return unpackFolder + "TmpFloatSignal" + letter + std::to_string(channel) + ".bin";
}

} // namespace quorvel
