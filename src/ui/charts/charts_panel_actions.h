#pragma once
// The commands of a Meas or Decr tab's charts and readout tables that the
// main window owns (its menus' captions and shortcuts reach them). A null
// member gets an action of the panel's own.

class QAction;

namespace quorvel {

struct ChartsPanelActions {
    QAction* copySignalImage = nullptr;      // signal chart: copy the picture
    QAction* copySignalData = nullptr;       // signal chart: copy the values
    QAction* printSignal = nullptr;          // signal chart: print
    QAction* showPoints = nullptr;           // signal chart: mark the samples
    QAction* copySpectrumImage = nullptr;    // spectrum chart: copy the picture
    QAction* copySpectrumData = nullptr;     // spectrum chart: copy the values
    QAction* printSpectrum = nullptr;        // spectrum chart: print
    QAction* synthesis = nullptr;            // spectrum chart: synthesise a signal
    QAction* copyAllSpectrum = nullptr;      // spectrum table: copy all
    QAction* copySelectedSpectrum = nullptr; // spectrum table: copy the selection
    QAction* copyAllInfo = nullptr;          // information table: copy all
};

} // namespace quorvel
