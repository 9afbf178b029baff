#pragma once
// "Export signals..." (File menu): the physical signals of the selected rows
// of the shown result table written for other programs, one file per result
// named after its record, as CSV, float WAV, miniSEED or UFF 58. The dialog's
// choices are remembered in the settings file. Several rows show their
// progress on the status line with its abort button; a failure is reported
// with its reason, and no failed or aborted file is left behind.

#include "app/settings_file.h"
#include "store/snapshot_file.h"
#include "ui/window/export_signals_dialog.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quorvel {

class StatusLine;
struct ProjectStore;

struct ExportSignalsContext {
    QWidget* parent = nullptr;        // owns the dialog and the message boxes
    StatusLine* statusLine = nullptr; // its abort button stops the export (may be null)
    ProjectStore* store = nullptr;
    SettingsFile* settings = nullptr; // remembers the dialog's choices (may be null)
    std::function<std::optional<ResultKind>()> shownKind;     // none when no table is shown
    std::function<TableSelection(ResultKind kind)> selection; // rows 1-based
    // The dialog: last choice, recorded channels and result count in, the
    // choice out (nullopt when cancelled). Tests script it; by default the
    // modal ExportSignalsDialog.
    std::function<std::optional<ExportSignalsChoice>(const ExportSignalsChoice& last,
                                                     std::array<bool, 4> recorded, int results)>
        askChoice;
};

// The menu text in the current language.
std::string ExportSignalsCaption();

// The remembered choice (section "ExportSignals"); folder defaults to
// defaultFolder.
ExportSignalsChoice ReadExportSignalsChoice(const SettingsFile& settings,
                                            const std::string& defaultFolder);
void WriteExportSignalsChoice(SettingsFile& settings, const ExportSignalsChoice& choice);

enum class ExportSignalsOutcome { NotAvailable, Cancelled, Aborted, Failed, Written };

struct ExportSignalsReport {
    ExportSignalsOutcome outcome = ExportSignalsOutcome::NotAvailable;
    std::vector<std::string> written;  // paths of the files written
    std::vector<std::string> failures; // "record: reason", in the interface language
};

ExportSignalsReport ExportSignalsExecute(ExportSignalsContext& context);

} // namespace quorvel
