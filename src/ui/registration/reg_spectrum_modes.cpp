// The modes of the window's registration over the signal chart's view.

#include "ui/registration/reg_spectrum_window.h"

#include "core/user_prompt.h"
#include "ui/registration/modes_window.h"
#include "ui/registration/reg_stretch_chart.h"

#include <algorithm>

namespace quorvel {

// Opens a modes window on the registration over the stretch the signal chart shows; the window is
// a child deleted when closed, and an exception is reported rather than leaving the slot.
void RegSpectrumWindow::openModes() {
    try {
        ModesOpening o;
        o.Header = header_;
        o.Source = source_;
        o.SampleRate = 1.0 / period_;
        o.Settings = settings_;
        // count is the largest sample count of any channel.
        std::size_t count = 0;
        for (const RegChannelSamples& c : source_.Samples)
            count = std::max(count, c.Count);
        const AxisRange view = chartSignal_->Range();
        // StretchOfView turns the view's time range into a start and a length from period_ and
        // count.
        std::tie(o.Start, o.Length) = StretchOfView(view.Min, view.Max, period_, count);
        auto* w = new ModesWindow(std::move(o), this);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->show();
    } catch (...) {
        ReportExceptionInLanguage("RegSpectrumWindow", "openModes");
    }
}

} // namespace quorvel
