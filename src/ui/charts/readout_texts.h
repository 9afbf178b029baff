#pragma once
// Texts of the readouts beside the spectrum charts: the partial RMS values
// around a line, the cursor readouts of the status bar under a spectrum
// chart, its captions and hints, and the hints over the spectrum and
// information tables. No widget is involved.

#include "core/result_kind.h"
#include "dsp/tab_state.h"
#include "ui/charts/chart_series.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr int kPartialRmsLines = 10; // on either side of the cursor line

void ReportReadoutException(const char* operation);

// Runs one readout operation; an exception is reported under the
// operation's own name ("exception in MainWindow::GetTextVrms()") and `failed`
// is returned instead.
template <typename R, typename F> R RunReadout(const char* operation, R failed, F&& body) {
    try {
        return body();
    } catch (...) {
        ReportReadoutException(operation);
        return failed;
    }
}

// Partial RMS of the selected channel over the lines within 10 of the line
// under point `point` of the bar series (point 0 is the leading (0, 0)).
// Empty with "All" selected.
std::string GetTextVrms(const MeasTabState& tab, int point); // "Vrms=1.125mm/s"
std::string GetTextSam(const MeasTabState& tab, int point);  // "Sam=…um"
// First line and line count the partial RMS covers.
struct LineSpan {
    int First = 0;
    int Count = 0;
};
LineSpan PartialRmsSpan(int point);

// The point of the series nearest to x; nullopt when the series has fewer
// than two points or x lies outside its x range.
std::optional<int> NearestSpectrumPoint(const SeriesPoints& lines, double x);

// The four panels of a spectrum status bar; nullopt leaves a panel as it is.
using StatusPanels = std::array<std::optional<std::string>, 4>;
// Cursor at bottom-axis value x inside the plotting area (inside = false:
// outside it). Outside, or off the series, every panel is cleared.
StatusPanels MeasCursorPanels(const MeasTabState& tab, const SeriesPoints& lines, double x,
                              bool inside);
// Decr: panels 0 and 1 only; 2 and 3 are cleared only when leaving.
StatusPanels DecrCursorPanels(const DecrTabState& tab, const SeriesPoints& lines, double x,
                              bool inside);

// Captions and hints of the status bar panels of the Meas or Decr tab in a
// language; empty where a panel has none.
std::string SpectrStatusCaption(ResultKind kind, int panel, Lang lang);
std::string SpectrStatusHint(ResultKind kind, int panel, Lang lang);
// Panels 2 and 3 of the Meas bar carry captions and hints only when the
// spectrum table is empty or the shown quantity is S, V or A.
bool MeasRmsPanelsApply(bool tableHasData, int shownParam);

// Hints over the tables; `\n` starts a new line.
std::string MeasSpectrCellHint(const std::string& channelHeader, const std::string& freqText,
                               int shownParam, float value);
std::string DecrSpectrCellHint(const std::string& channelHeader, const std::string& freqText,
                               const std::string& cellText);
// rowTitles[r] and cells[r] for rows 1.. that exist (index 0 unused).
std::string InfoCellHint(const std::string& channelHeader,
                         const std::vector<std::string>& rowTitles,
                         const std::vector<std::string>& cells);

// Row titles of the information tables in the current language (row 0 is the
// header "Parameter"): the Meas readouts in list order (without the vibration
// ones for a voltage signal), or the Decr ones.
std::vector<std::string> MeasInfoRowTitles(bool hasVibration = true);
std::vector<std::string> DecrInfoRowTitles();

} // namespace quorvel
