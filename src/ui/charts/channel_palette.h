#pragma once
// The colours of every chart of the program, on the screen and in print:
// channels 1 … 4 as the main window's signal charts draw them, the spectrum
// lines and the black bar of the spectral peak. A chart takes its colours
// from here, so that a channel looks the same in every window.

#include <QColor>

namespace quorvel {

struct ChannelPalette {
    // Channel 1 … 4; anything else gets channel 1's colour.
    static QColor Channel(int channel);
    // Bars and line of a spectrum.
    static QColor Spectrum();
    // The bar that marks the spectral peak.
    static QColor SpectrumPeak();
};

} // namespace quorvel
