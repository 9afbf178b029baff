#pragma once
// The registration chart's commands that the main window owns. A null
// member gets an action of the panel's own.

class QAction;

namespace quorvel {

struct RegChartActions {
    QAction* copyImage = nullptr; // copy the picture
    QAction* copyData = nullptr;  // copy the values of the visible part
    QAction* print = nullptr;     // print the chart
};

} // namespace quorvel
