/*
 * Builds and fills the spectrum table, the information table and the spectrum status bar for a
 * Meas or Decr result. The constructor makes the tables widget and the bar without a parent and
 * keeps QPointers to them, so the destructor deletes only what nothing took over. FillMeas and
 * FillDecr run under RunReadout and go to FillMeasGrids or FillDecrGrids. These set the channel
 * columns from the mask and write cells through SetCell, which reuses items. They also record
 * per-column values or resolutions for the hints and end with LayoutChannelColumns. An event
 * filter on both viewports passes resizes to the column layout and answers tooltips from the cell
 * hints.
 */
#include "ui/charts/readout_tables.h"

#include "ui/charts/panel_label.h"
#include "ui/charts/spectr_status_bar.h"

#include "app/column_layout.h"
#include "core/messages.h"
#include "dsp/meas_readouts.h"
#include "dsp/number_format.h"
#include "dsp/text_format.h"
#include "ui/tables/grid_clipboard.h"
#include "ui/tables/grid_look.h"

#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The mask holds one bit per channel, bit k for channel k+1, as SetChannelHeaders reads it; the
// low four bits are set.
constexpr std::uint8_t kAllChannels = 0x0F;

// Any kind other than Meas gets the Decr name.
const char* Name(ResultKind kind, const char* meas, const char* decr) {
    return kind == ResultKind::Meas ? meas : decr;
}

} // namespace

ReadoutTables::ReadoutTables(ResultKind kind, QObject* parent)
    : QObject(parent), kind_(kind == ResultKind::Decr ? ResultKind::Decr : ResultKind::Meas) {
    auto* tables = new QWidget;
    ownedTables_ = tables;
    auto* title = new QLabel;
    title->setObjectName(Name(kind_, "PanelMeasSpectrTitle", "PanelDecrSpectrTitle"));
    title->setAlignment(Qt::AlignCenter);
    spectr_ = new QTableWidget(1, 2);
    spectr_->setObjectName(Name(kind_, "sgMeasSpectr", "sgDecrSpectr"));
    // The first title is the header of column 0, so the information table has one row fewer than
    // there are titles.
    const int infoRows =
        static_cast<int>(
            (kind_ == ResultKind::Meas ? MeasInfoRowTitles() : DecrInfoRowTitles()).size()) -
        1;
    info_ = new QTableWidget(infoRows, 2);
    info_->setObjectName(Name(kind_, "sgMeasInfo", "sgDecrInfo"));
    for (QTableWidget* t : {spectr_, info_}) {
        ApplyGridLook(t);
        // The filter on each viewport gives eventFilter the resize and tooltip events that it
        // handles.
        t->viewport()->installEventFilter(this);
        t->viewport()->setMouseTracking(true);
    }
    // The table may grow to its rows plus two row heights: with 3 rows, at most 5 times
    // kGridRowHeight.
    info_->setMaximumHeight(kGridRowHeight * (infoRows + 2));
    auto* layout = new QVBoxLayout(tables);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(title);
    layout->addWidget(spectr_, 1);
    layout->addWidget(info_);

    // The bar may outlive these tables when the window has taken it over.
    statusBar_ = new SpectrStatusBar(
        [kind = kind_] { return kind; },
        [self = QPointer<ReadoutTables>(this)] {
            // The QPointer makes the check return false once these tables are deleted while the
            // bar lives on; the RMS panels apply to an empty table whatever the parameter.
            return self && MeasRmsPanelsApply(GridHasData(*self->spectr_), self->shownParam_);
        });
    ownedStatus_ = statusBar_;
    statusBar_->setObjectName(Name(kind_, "StatusBarMeasSpectr", "StatusBarDecrSpectr"));
    // Without a result the tables name all four channels.
    SetChannelHeaders(kAllChannels);
    Retranslate();
}

ReadoutTables::~ReadoutTables() {
    // A widget that got a parent belongs to that parent. A null QPointer means it was already
    // deleted, so either case is skipped here.
    if (ownedTables_ && !ownedTables_->parent()) delete ownedTables_;
    if (ownedStatus_ && !ownedStatus_->parent()) delete ownedStatus_;
}

void ReadoutTables::Retranslate() {
    // The title is found as the first QLabel under the tables widget, the one the constructor put
    // there.
    if (auto* title = ownedTables_ ? ownedTables_->findChild<QLabel*>() : nullptr)
        title->setText(Q(Msg(msg::SignalSpectrum)));
    auto header = [](QTableWidget* t, int column, const QString& text) {
        QTableWidgetItem* item = t->horizontalHeaderItem(column);
        if (!item) {
            item = new QTableWidgetItem;
            t->setHorizontalHeaderItem(column, item);
        }
        item->setText(text);
    };
    header(spectr_, 0, Q(Msg(msg::FrequencyColumn)));
    // Meas row titles depend on shownParam_, so a voltage result keeps its shorter list after a
    // language change.
    const std::vector<std::string> titles = kind_ == ResultKind::Meas
                                                ? MeasInfoRowTitles(shownParam_ != kShowVoltage)
                                                : DecrInfoRowTitles();
    header(info_, 0, Q(titles[0]));
    // Titles from index 1 go to the 1-based rows. The rowCount bound skips titles the table has no
    // row for.
    for (int r = 1; r < static_cast<int>(titles.size()) && r <= info_->rowCount(); ++r)
        SetCell(info_, r, 0, titles[r]);
    ClearGridSelection(*info_);
    ClearPanels();
    // New header and title texts change the width column 0 needs.
    LayoutChannelColumns();
}

void ReadoutTables::SetCell(QTableWidget* table, int row, int column, const std::string& text) {
    // Rows are 1-based: row r is model row r−1, and row 0 stands for the header. An item is made
    // on first use; an identical text is not set again, so it emits no change.
    QTableWidgetItem* item = table->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row - 1, column, item);
    }
    const QString value = Q(text);
    if (item->text() != value) item->setText(value);
}

void ReadoutTables::SetChannelHeaders(std::uint8_t mask) {
    // Column 0 holds frequencies or row titles, and each set bit adds a column. For example, mask
    // 0x05 gives three columns, with channel columns headed "1" and "3".
    int columns = 1;
    for (int k = 0; k < kChannelCount; ++k)
        if ((mask >> k) & 1) ++columns;
    spectr_->setColumnCount(columns);
    info_->setColumnCount(columns);
    int column = 1;
    for (int k = 0; k < kChannelCount; ++k) {
        if (!((mask >> k) & 1)) continue;
        for (QTableWidget* t : {spectr_, info_})
            t->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::number(k + 1)));
        ++column;
    }
}

void ReadoutTables::FillMeas(const MeasTabState& tab) {
    RunReadout("FillStringGridSpectrMeas", false, [&] {
        FillMeasGrids(tab);
        return true;
    });
}

void ReadoutTables::LayoutChannelColumns() {
    const QFontMetrics fm = spectr_->fontMetrics();
    // Column 0 starts at kGridColumnWidth and only widens, to fit the widest header, row title or
    // last frequency with the inset on both sides plus 2.
    int first = kGridColumnWidth;
    auto fit = [&](const QString& text) {
        first = std::max(first, fm.horizontalAdvance(text) + 2 * kGridTextInset + 2);
    };
    for (QTableWidget* t : {spectr_, info_})
        if (const QTableWidgetItem* head = t->horizontalHeaderItem(0)) fit(head->text());
    for (int r = 0; r < info_->rowCount(); ++r)
        if (const QTableWidgetItem* title = info_->item(r, 0)) fit(title->text());
    // The frequencies grow down the table: the last one is the widest.
    if (const QTableWidgetItem* last = spectr_->item(spectr_->rowCount() - 1, 0)) fit(last->text());
    const int columns = spectr_->columnCount();
    // Room is the viewport width less one pixel per column and less column 0, and it never goes
    // below 0. For example, a 400 px viewport with 3 columns and a first column of 80 leaves 317
    // to split over the 2 channel columns.
    const int room = spectr_->viewport()->width() - columns - first;
    const std::vector<int> widths = ChannelColumnWidths(std::max(room, 0), columns - 1);
    for (QTableWidget* t : {spectr_, info_}) {
        t->setColumnWidth(0, first);
        // Every channel column gets at least 1 px, and a table with fewer columns only sets those
        // it has.
        for (int c = 1; c < columns && c < t->columnCount(); ++c)
            t->setColumnWidth(c, std::max(widths[static_cast<std::size_t>(c - 1)], 1));
    }
}

void ReadoutTables::FillMeasGrids(const MeasTabState& tab) {
    // The line count is capped at the buffer size so the loops never read past a TabBuffer. A
    // count of zero or less still leaves one empty row.
    const int lines = std::min<int>(tab.LineCount, kTabBufferSize);
    spectr_->setUpdatesEnabled(false);
    // Every cell of the new rows and columns is written below: the items
    // are reused rather than made anew for each selection.
    columnValues_.clear();
    SetChannelHeaders(tab.ChannelMask);
    spectr_->setRowCount(std::max(lines, 1));
    if (lines < 1) spectr_->clearContents();
    // A change signal per cell costs more than writing the cells; the table
    // is repainted whole when its updates come back on below.
    QSignalBlocker quiet(spectr_->model());
    for (int r = 1; r <= lines; ++r)
        SetCell(spectr_, r, 0, FormatNumber(static_cast<float>(r) * tab.FreqStep, tab.FreqFormat));
    // One row per readout the result has (a voltage signal has no vibration
    // values).
    const bool vibration = tab.ShownParam != kShowVoltage;
    info_->setRowCount(MeasReadoutRowCount(vibration));
    const std::vector<std::string> titles = MeasInfoRowTitles(vibration);
    for (int r = 1; r <= info_->rowCount(); ++r)
        SetCell(info_, r, 0, titles[static_cast<std::size_t>(r)]);
    int column = 1;
    for (int k = 0; k < kChannelCount; ++k) {
        if (!((tab.ChannelMask >> k) & 1)) continue;
        // Displacement and velocity pick their own spectra; every other parameter, voltage
        // included, reads SpectrA.
        const TabBuffer& s = tab.ShownParam == kShowDisplacement ? tab.SpectrS[k]
                             : tab.ShownParam == kShowVelocity   ? tab.SpectrV[k]
                                                                 : tab.SpectrA[k];
        for (int r = 1; r <= lines; ++r)
            SetCell(spectr_, r, column, FormatNumber(s[r - 1], ValueFormat(4, s[r - 1])));
        // The unrounded values are kept per filled column for the hints: table column c is
        // columnValues_[c−1].
        columnValues_.emplace_back(s.begin(), s.begin() + lines);
        int row = 1;
        // Rows count only the shown readouts, so the values line up with MeasInfoRowTitles as long
        // as both test MeasReadoutShown with the same flag.
        for (const MeasReadout& r : kMeasReadouts)
            if (MeasReadoutShown(r, vibration))
                SetCell(info_, row++, column,
                        MeasReadoutText(r, MeasReadoutValue(r, tab, k), tab.PeakFreqFormat));
        ++column;
    }
    // Retranslate, the hints and the status bar check read this value afterwards.
    shownParam_ = tab.ShownParam;
    quiet.unblock();
    LayoutChannelColumns();
    spectr_->setUpdatesEnabled(true);
}

void ReadoutTables::FillDecr(const DecrTabState& tab) {
    RunReadout("FillStringGridSpectrDecr", false, [&] {
        FillDecrGrids(tab);
        return true;
    });
}

void ReadoutTables::FillDecrGrids(const DecrTabState& tab) {
    spectr_->setUpdatesEnabled(false);
    SetChannelHeaders(tab.ChannelMask);
    // A Decr spectrum always has kDecrLineCount rows, whatever the result.
    spectr_->setRowCount(kDecrLineCount);
    QSignalBlocker quiet(spectr_->model()); // as for Meas
    for (int r = 1; r <= kDecrLineCount; ++r)
        SetCell(spectr_, r, 0, FormatNumber(static_cast<float>(r) * tab.FreqStep, tab.FreqFormat));
    const std::vector<std::string> titles = DecrInfoRowTitles();
    info_->setRowCount(static_cast<int>(titles.size()) - 1);
    for (int r = 1; r <= info_->rowCount(); ++r)
        SetCell(info_, r, 0, titles[static_cast<std::size_t>(r)]);
    int column = 1;
    decrColumns_.clear();
    decrMarked_.clear();
    for (int k = 0; k < kChannelCount; ++k) {
        if (!((tab.ChannelMask >> k) & 1)) continue;
        for (int r = 1; r <= kDecrLineCount; ++r)
            SetCell(spectr_, r, column, FormatNumber(tab.SpectrP[k][r - 1], "0.0000"));
        // DecrChannelResolution takes the 1-based channel number, k + 1.
        decrColumns_.push_back(DecrChannelResolution(tab, k + 1));
        SetCell(info_, 1, column, FormatNumber(tab.PeakFreq[k], tab.PeakFreqFormat));
        SetCell(info_, 2, column, FormatNumber(tab.Decrement[k], ValueFormat(6, tab.Decrement[k])));
        SetCell(info_, 3, column, FormatNumber(tab.Period[k], "0.0000"));
        // A decrement the spectrum does not resolve stands out (a channel
        // without a peak has no decrement to doubt).
        const bool unresolved = !decrColumns_.back().Resolved && tab.Period[k] > 0.0f;
        decrMarked_.push_back(unresolved);
        // Model row 1 is the decrement row written just above. The colour is cleared for resolved
        // channels because the items are reused between fills.
        info_->item(1, column)->setData(
            Qt::BackgroundRole, unresolved ? QVariant(QBrush(UnresolvedColour())) : QVariant());
        ++column;
    }
    quiet.unblock();
    LayoutChannelColumns();
    spectr_->setUpdatesEnabled(true);
}

QColor ReadoutTables::UnresolvedColour() {
    return QColor(255, 196, 128);
}

const DecrResolution* ReadoutTables::DecrColumnResolution(int column) const {
    // Returns null for a Meas table or a column outside 1..filled count. Column c is
    // decrColumns_[c−1], filled in table column order.
    if (kind_ != ResultKind::Decr || column < 1 || column > static_cast<int>(decrColumns_.size()))
        return nullptr;
    return &decrColumns_[static_cast<std::size_t>(column - 1)];
}

void ReadoutTables::Clear() {
    columnValues_.clear();
    decrColumns_.clear();
    decrMarked_.clear();
    // Decr marks are removed from every item, since the items may outlive the clear.
    for (int r = 0; r < info_->rowCount(); ++r)
        for (int c = 0; c < info_->columnCount(); ++c)
            if (QTableWidgetItem* item = info_->item(r, c)) item->setData(Qt::BackgroundRole, {});
    // Like the constructor, Clear returns the tables to all four channel columns.
    SetChannelHeaders(kAllChannels);
    ClearGrid(*spectr_);
    ClearInfoGrid(*info_);
    ClearPanels();
}

void ReadoutTables::SelectSpectrRow(int row) {
    // Rows outside 1..rowCount are ignored; the model row is row − 1.
    if (row < 1 || row > spectr_->rowCount()) return;
    spectr_->setCurrentCell(row - 1, 0);
    spectr_->selectRow(row - 1);
    CenterGridRow(*spectr_);
}

PanelLabel* ReadoutTables::StatusPanel(int i) const {
    return statusBar_->Panel(i);
}

void ReadoutTables::ShowPanels(const StatusPanels& panels) {
    statusBar_->Show(panels);
}

void ReadoutTables::ClearPanels() {
    statusBar_->Clear();
}

QString ReadoutTables::PanelText(int i) const {
    return statusBar_->Text(i);
}

QString ReadoutTables::SpectrCellHint(int row, int column) const {
    // Column 0 and the header row give no hint. Row 0 of GridCell is the header, as the channel
    // lookup below uses it.
    if (row < 1 || column < 1) return {};
    const QString cell = GridCell(*spectr_, row, column);
    if (cell.isEmpty()) return {};
    const std::string channel = GridCell(*spectr_, 0, column).toStdString();
    const std::string freq = GridCell(*spectr_, row, 0).toStdString();
    // A Decr hint shows the cell text as it appears.
    if (kind_ == ResultKind::Decr) return Q(DecrSpectrCellHint(channel, freq, cell.toStdString()));
    // The hint shows the line value itself, not the rounded cell text.
    const std::size_t c = static_cast<std::size_t>(column - 1);
    const std::size_t r = static_cast<std::size_t>(row - 1);
    // A cell past what the last Meas fill recorded, for example after Clear, gives no hint.
    if (c >= columnValues_.size() || r >= columnValues_[c].size()) return {};
    return Q(MeasSpectrCellHint(channel, freq, shownParam_, columnValues_[c][r]));
}

QString ReadoutTables::InfoCellHint(int row, int column) const {
    // Row 0, the header, still gives a hint listing every row of that column.
    if (row < 0 || column < 1 || GridCell(*info_, row, column).isEmpty()) return {};
    // Index 0 placeholders keep both lists aligned with the 1-based rows, and the text builder
    // skips them.
    std::vector<std::string> titles{std::string()};
    std::vector<std::string> cells{std::string()};
    for (int r = 1; r <= info_->rowCount(); ++r) {
        titles.push_back(GridCell(*info_, r, 0).toStdString());
        cells.push_back(GridCell(*info_, r, column).toStdString());
    }
    std::string hint =
        quorvel::InfoCellHint(GridCell(*info_, 0, column).toStdString(), titles, cells);
    // decrMarked_ grows with decrColumns_, so index column − 1 is in range whenever a resolution
    // came back.
    if (const DecrResolution* r = DecrColumnResolution(column);
        r && decrMarked_[static_cast<std::size_t>(column - 1)])
        hint += "\n\n" + UnresolvedDecrementHint(*r, LanguageFlag());
    return Q(hint);
}

QString ReadoutTables::StatusPanelHint(int panel) const {
    return statusBar_->PanelHint(panel);
}

bool ReadoutTables::eventFilter(QObject* watched, QEvent* event) {
    // A splitter move or a window resize changes the room of the columns.
    if (event->type() == QEvent::Resize && watched == spectr_->viewport()) {
        LayoutChannelColumns();
        // Returns false so the viewport still handles its own resize.
        return false;
    }
    if (event->type() == QEvent::ToolTip) {
        const bool isSpectr = watched == spectr_->viewport();
        QTableWidget* t = isSpectr ? spectr_ : info_;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = t->indexAt(help->pos());
        QString hint;
        if (index.isValid())
            hint = isSpectr ? SpectrCellHint(index.row() + 1, index.column())
                            : InfoCellHint(index.row() + 1, index.column());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, t->viewport());
        // The event is consumed even with no hint, so no other tooltip appears over the tables.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ReadoutTables::CopyAllSpectr() {
    return CopyGridToClipboard(
        Q(MainWindowText(kind_ == ResultKind::Meas ? wtext::MeasSpectrumTitle
                                                   : wtext::DecrSpectrumTitle)),
        *spectr_, 1, spectr_->columnCount(), GridLastRow(*spectr_));
}

bool ReadoutTables::CopySelectSpectr() {
    int first = 0;
    int last = 0;
    // With no selected rows nothing is copied and false is returned. Otherwise rows first to last
    // of every column are copied.
    if (!SelectedRowRange(*spectr_, first, last)) return false;
    return CopyGridToClipboard(
        Q(MainWindowText(kind_ == ResultKind::Meas ? wtext::MeasSpectrumTitle
                                                   : wtext::DecrSpectrumTitle)),
        *spectr_, first, spectr_->columnCount(), last);
}

bool ReadoutTables::CopyAllInfo(const QTableWidget& resultTable, int resultRow) {
    return CopyInfoGridToClipboard(
        Q(MainWindowText(kind_ == ResultKind::Meas ? wtext::MeasResultsTitle
                                                   : wtext::DecrResultsTitle)),
        resultTable, resultRow, *info_);
}

} // namespace quorvel
