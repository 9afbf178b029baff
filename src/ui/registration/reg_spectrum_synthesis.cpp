// A signal synthesised from the spectrum on the screen.

#include "ui/registration/reg_spectrum_window.h"

#include "core/user_prompt.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/synthesis/open_synthesis.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace quorvel {

void RegSpectrumWindow::openSynthesis() {
    try {
        const SeriesPoints& bars = chartSpectr_->Series().Lines;
        if (bars.Size() == 0) return;
        auto param = std::make_unique<SynthesisParam>();
        SetSyntesisSpectrum(*param, bars.Y);
        // The transform size, step and period of the spectrum on the screen.
        param->SampleCount = static_cast<std::uint32_t>(shown_->FftSize);
        param->FreqStep = shown_->FreqStep;
        param->SamplePeriod = shown_->SamplePeriod;
        param->Caption = panelTitle_->text().toStdString();
        param->AxisTitle = chartSpectr_->LeftTitle().toStdString();
        SynthesisHost host;
        host.parent = parentWidget() ? parentWidget() : this;
        host.settings = settings_;
        host.progressBar = progress_;
        host.abortButton = abortButton_;
        OpenSynthesisWindow(host, *param);
    } catch (...) {
        ReportExceptionInLanguage("RegSpectrumWindow", "openSynthesis");
    }
}

} // namespace quorvel
