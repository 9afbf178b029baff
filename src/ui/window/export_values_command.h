#pragma once
// "Export values table..." (AExportValues, File menu): every result of the
// shown Meas or Decr tab, or the selected block of rows, with the values its
// tab computes, written as a CSV file for spreadsheets. The spectra are
// computed as the tab would with its unit selector and "Range, Hz" limits;
// the status line shows the progress and an abort button meanwhile. The
// project does not change, so no undo step is taken.

#include "dsp/tab_state.h"
#include "store/snapshot_file.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

class MainWindow;
struct ProjectStore;

struct ExportValuesContext {
    MainWindow* form = nullptr;
    ProjectStore* store = nullptr;
    // The shown tab: kTabMeas, kTabDecr, kTabReg or kTabOther.
    std::function<int()> activeTab;
    // Selection of the kind's result table (rows 1-based).
    std::function<TableSelection(ResultKind kind)> selection;
    // The Meas unit selector item and the kind's band limits as the tab has them.
    std::function<int()> measUnitItem;
    std::function<BandRange(ResultKind kind)> range;
    // The save dialog: folder and suggested name in, the chosen path out
    // (nullopt when cancelled).
    std::function<std::optional<std::string>(const std::string& folder,
                                             const std::string& fileName)>
        savePath;
    // The comment being typed goes into the file too.
    std::function<void()> writePendingComments;
    int threads = 0; // computing threads; 0 = one per processor
};

// The menu texts (caption and hint) in the current language.
std::string ExportValuesCaption();

// Outcome of one run, for the callers that care (tests).
enum class ExportValuesOutcome { NotAvailable, Cancelled, Aborted, Failed, Written };

ExportValuesOutcome ExportValues(ExportValuesContext& context);

} // namespace quorvel
