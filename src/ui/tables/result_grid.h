#pragma once
// One result table (sgMeas, sgDecr or sgReg): six columns filled from the
// stored result headers, whole-row selection, the shared painted look, the
// proportional column layout, copying to the clipboard and the context menu.
//
// Plugging it into the main window: create one per result tab with its kind
// (ResultKind) in place of the tab's plain table, register it and
// its context actions under their names (ContextActions(): "ACopyAllMeas",
// "ACopySelectMeas", "ASortUp", "ASortDn", "ASortBlockUp", "ASortBlockDn",
// "ADeleteSelectMeas", likewise Decr and Reg), call Retranslate() whenever the
// language is applied, SetColumnProportions() from the settings at start, and
// store the proportions given by columnsDragged() under the table's width keys.
// The rows are filled by ResultTablesController.

#include "app/app_settings.h"
#include "store/result_header.h"
#include "store/snapshot_file.h"

#include <QPoint>
#include <QTableWidget>

#include <array>
#include <string>

class QAction;
class QMenu;

namespace quorvel {

inline constexpr int kResultColumnCount = 6;

// Message-table entries of the six column heads of a kind.
std::array<int, kResultColumnCount> ResultColumnMessages(ResultKind kind);
// The six cell texts of a result in the given language.
std::array<std::string, kResultColumnCount> ResultRowTexts(ResultKind kind, const ResultHeader& h,
                                                           Lang lang);

class ResultGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class Entry {
        CopyAll,
        CopySelect,
        SortUp,
        SortDn,
        SortBlockUp,
        SortBlockDn,
        DeleteSelect
    };

    explicit ResultGrid(ResultKind kind, QWidget* parent = nullptr);

    ResultKind Kind() const { return kind_; }

    // Column heads and context-menu captions in the current language.
    void Retranslate();

    // Rows: n results give n data rows; none gives one empty row.
    void SetResultCount(int n);
    // Writes the six cells of data row `row` (1-based) in the current language.
    void AddLine(const ResultHeader& h, int row);
    // Header row only plus one empty row.
    void Clear();
    bool HasData() const;
    // Data rows holding results (0 when the table has no data).
    int DataRowCount() const;
    QString Cell(int row, int column) const; // row 0 is the header

    // Current row, 1-based; 0 when there is none.
    int CurrentRow() const;
    // Makes row current without emitting rowSelected; the row is selected
    // when the selection does not hold it yet.
    void MakeRowCurrent(int row);

    // Selection as columns left … right and rows top … bottom (1-based);
    // all −1 when nothing is selected.
    TableSelection Selection() const;
    // Selects those rows. When the table does not hold them yet (it is being
    // refilled) the selection is kept and applied by the next fill.
    void SetSelection(const TableSelection& selection);
    // Called after a fill: applies a selection kept by SetSelection.
    void ApplyPendingSelection();

    // Title of the clipboard copies ("Vibration measurement results", ...).
    QString CopyTitle() const;
    // ACopyAll / ACopySelect: false when nothing was copied.
    bool CopyAll();
    bool CopySelected();

    // Proportional column widths.
    void SetColumnProportions(const ColumnProportions& proportions);
    const ColumnProportions& Proportions() const { return proportions_; }
    // Lays the columns out over the visible width.
    void SetColWidth();

    // The column under the last mouse press on the cells or on the column
    // heads; -1 when it was outside every column. The sort commands sort by it.
    int LastPressColumn() const { return lastPressColumn_; }

    QAction* ContextAction(Entry entry) const;
    QList<QAction*> ContextActions() const;
    // The sort and delete entries are on only while the table holds results.
    void SetSortDeleteEnabled(bool enabled);
    // Before the context menu opens: block sorting needs more than one row.
    void onContextMenu();

signals:
    // The user made another row current (1-based row, column).
    void rowSelected(int column, int row);
    // The user dragged column widths: the new proportions (already applied).
    void columnsDragged(const ColumnProportions& proportions);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void OpenContextMenu(const QPoint& globalPos);
    void ColumnsMouseUp();

    const ResultKind kind_;
    ColumnProportions proportions_{};
    ColumnProportions defaults_{};
    bool layoutRunning_ = false;
    bool quietCurrent_ = false;
    bool sortDeleteEnabled_ = false;
    bool hasPendingSelection_ = false;
    TableSelection pendingSelection_{};
    int lastPressColumn_ = -1;
    std::array<QAction*, 7> actions_{};
};

} // namespace quorvel
