// The period/decrement protocol of the stretch on the screen.

#include "ui/registration/reg_spectrum_window.h"

#include "ui/reports/decr_protocol_window.h"

#include <QTableWidget>

namespace quorvel {

// Takes the protocol values from the info grid's texts as shown: row 3 for each axis's period and
// row 2 for its decrement, "-" for an absent channel and an empty text for a missing cell.
ProtocolValues RegSpectrumWindow::ReportValues() const {
    ProtocolValues v;
    v.ValuesGiven = true;
    // The date and time is the one DrawTitle last wrote for the stretch start.
    v.MeasDateTime = titleDateTime_;
    for (int k = 0; k < kProtocolAxisCount; ++k) {
        const auto cell = [&](int row) -> std::string {
            if (!header_.HasChannel(k + 1)) return "-";
            const QTableWidgetItem* item = sgInfo_->item(row, channelColumn_[k]);
            return item ? item->text().toStdString() : std::string();
        };
        v.Period[k] = cell(3);
        v.Decrement[k] = cell(2);
    }
    return v;
}

void RegSpectrumWindow::printProtocol() {
    DecrProtocolContext context;
    context.parent = this;
    context.settings = settings_;
    ShowDecrProtocolGiven(context, ReportValues());
}

} // namespace quorvel
