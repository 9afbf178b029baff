#pragma once
// The spectrum table of a registration spectrum window (sgSpectr): one row
// per line, the frequency and one column per present channel, the texts
// formatted when the view asks for them, so a 12 800-line table costs no
// more than a short one.

#include "dsp/reg_selection.h"

#include <QAbstractTableModel>

#include <vector>

namespace quorvel {

class RegSpectrumModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegSpectrumModel(QObject* parent = nullptr);
    // Shows the results of a selection the caller keeps alive and unchanged
    // until the next call (the window's copy).
    void Show(const RegSelection* selection);
    void Clear();
    // The header in the current language.
    void RetranslateHeader();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The text of a cell as a grid sees it: row 0 is the header, rows
    // 1 .. LineCount the lines.
    QString Cell(int row, int column) const;
    // The value behind a channel cell (row 1 .. LineCount, column 1 ..), as
    // computed rather than as rounded for the cell; 0 outside the table.
    float Value(int row, int column) const;

private:
    const RegSelection* sel_ = nullptr;
    std::vector<int> channels_; // channel index 0..3 of each column after the first
};

} // namespace quorvel
