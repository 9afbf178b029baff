#pragma once
// The small window shown after a reading: per archive how many cells were
// checked, added and matched.

#include "store/project.h"

#include <QDialog>

class QLabel;

namespace quorvel {

class InfoDialog : public QDialog {
    Q_OBJECT
public:
    InfoDialog(const ReadCounts& counts, QWidget* parent = nullptr);

    // The counter label of kind (0..2) and column (0 Checked, 1 Added, 2 Matched).
    QLabel* CounterLabel(ResultKind kind, int column) const {
        return counters_[KindIndex(kind)][column];
    }

private:
    QLabel* counters_[3][3] = {};
};

} // namespace quorvel
