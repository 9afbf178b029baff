/*
 * Serves the spectrum table's texts straight from a selection held by pointer, building each cell
 * only when the view asks for it. Show resets the model and rebuilds the list of present channels,
 * which gives one column each after the frequency column; Clear drops the pointer. data and
 * headerData count rows from 0, while Cell counts from 1 with row 0 as the header, so each shifts
 * the row by one. Value reads the unrounded spectrum behind a channel cell.
 */
#include "ui/registration/reg_spectrum_model.h"

#include "core/messages.h"
#include "core/program_texts.h"

namespace quorvel {

RegSpectrumModel::RegSpectrumModel(QObject* parent) : QAbstractTableModel(parent) {}

void RegSpectrumModel::Show(const RegSelection* selection) {
    // Resetting around the change makes attached views drop every index into the old selection
    // before the pointer moves.
    beginResetModel();
    sel_ = selection;
    channels_.clear();
    if (sel_)
        for (int k = 0; k < kChannelCount; ++k)
            if (sel_->Header.HasChannel(k + 1)) channels_.push_back(k);
    endResetModel();
}

void RegSpectrumModel::Clear() {
    Show(nullptr);
}

void RegSpectrumModel::RetranslateHeader() {
    // Only the frequency column's title comes from a message; the channel titles are plain
    // numbers.
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int RegSpectrumModel::rowCount(const QModelIndex& parent) const {
    // With no selection the table has no rows and, from columnCount, just the frequency column.
    return parent.isValid() || !sel_ ? 0 : sel_->LineCount;
}

int RegSpectrumModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + static_cast<int>(channels_.size());
}

QVariant RegSpectrumModel::data(const QModelIndex& index, int role) const {
    if (!sel_ || !index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // FreqText takes the 1-based line, CellText the 0-based one, hence row and row - 1.
    const int row = index.row() + 1;
    if (index.column() == 0) return QString::fromStdString(sel_->FreqText(row));
    const int k = channels_[static_cast<std::size_t>(index.column() - 1)];
    return QString::fromStdString(sel_->CellText(k, row - 1));
}

QVariant RegSpectrumModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers count from 1 and channel headers show the channel number k + 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section == 0) return QString::fromStdString(Msg(msg::FrequencyColumn));
    if (section - 1 < static_cast<int>(channels_.size()))
        return channels_[static_cast<std::size_t>(section - 1)] + 1;
    return {};
}

QString RegSpectrumModel::Cell(int row, int column) const {
    // Row 0 is the header row; any other row maps to model row row - 1.
    if (row == 0) return headerData(column, Qt::Horizontal).toString();
    return data(index(row - 1, column)).toString();
}

float RegSpectrumModel::Value(int row, int column) const {
    // No selection, the header row, the frequency column or anything past the table gives 0.
    if (!sel_ || row < 1 || row > sel_->LineCount || column < 1 ||
        column > static_cast<int>(channels_.size()))
        return 0.0f;
    const float* spectrum = sel_->ShownSpectrum(channels_[static_cast<std::size_t>(column - 1)]);
    // ShownSpectrum can return null, which is also read as 0.
    return spectrum ? spectrum[row - 1] : 0.0f;
}

} // namespace quorvel
