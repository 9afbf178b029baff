#pragma once
// The synthesis window: the signal rebuilt from a spectrum, drawn in a chart
// whose pop-up menu copies it as an image or as text, prints it and shows or
// hides its point markers. Several may be open at once; each is deleted when
// closed.

#include "dsp/synthesis.h"
#include "ui/synthesis/synthesis_chart.h"

#include <QWidget>

class QAction;

namespace quorvel {

class SettingsFile;

class SynthesisWindow : public QWidget {
    Q_OBJECT
public:
    // Shows `signal`, computed from `param`; the caption and the left-axis
    // title come from the parameters. The print margins are kept in the
    // section "Graph" of `settings` (none: the defaults, not stored).
    SynthesisWindow(const SynthesisParam& param, const SynthesisSignal& signal,
                    SettingsFile* settings, QWidget* parent = nullptr);

    SynthesisChart* Chart1() const { return chart_; }
    // itmCopyChart, itmCopyChartData, itmPrintChart, itmPointsView.
    QAction* MenuItem(const char* name) const;

    // The menu's commands.
    void copyChartImage();
    void copyChartData();
    void printChart();
    void togglePoints();

private:
    SynthesisChart* chart_ = nullptr;
    SettingsFile* settings_ = nullptr;
};

} // namespace quorvel
