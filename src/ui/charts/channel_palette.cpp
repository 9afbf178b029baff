/*
 * Hands out the program's fixed RGB colours: a four-entry table indexed by channel number minus
 * one, one colour for spectra and black for the peak bar.
 */
#include "ui/charts/channel_palette.h"

#include <array>

namespace quorvel {

QColor ChannelPalette::Channel(int channel) {
    static const std::array<QColor, 4> colours = {QColor(68, 102, 163), QColor(243, 156, 53),
                                                  QColor(241, 76, 20), QColor(78, 151, 168)};
    return channel >= 1 && channel <= 4 ? colours[static_cast<std::size_t>(channel - 1)]
                                        : colours[0];
}

QColor ChannelPalette::Spectrum() {
    return QColor(255, 128, 64);
}

QColor ChannelPalette::SpectrumPeak() {
    return QColor(Qt::black);
}

} // namespace quorvel
