#pragma once
// The decrement protocol laid out as a report: A4 portrait, one page per
// protocol with its title, the two-column table of eleven rows (titles left,
// values right, thick outer edges) and two signature lines. The values of a
// protocol are asked for when its page is laid out.

#include "dsp/decr_protocol_values.h"
#include "report/report_layout.h"

namespace quorvel::report {

// Geometry of the page in millimetres, from the data band's top left corner.
constexpr double kProtocolBandWidthMm = 190.0;
constexpr double kProtocolBandHeightMm = 165.6;
constexpr double kProtocolTableTopMm = 18.0;
constexpr double kProtocolRowHeightMm = 10.0;
constexpr double kProtocolTitleColumnMm = 90.0;
constexpr double kProtocolValueColumnMm = 100.0;
constexpr double kProtocolThickEdge = 2.0; // report units

class DecrProtocolReport {
public:
    explicit DecrProtocolReport(DecrProtocolDocument document);
    DecrProtocolReport(const DecrProtocolReport&) = delete;
    DecrProtocolReport& operator=(const DecrProtocolReport&) = delete;

    Report& Model() { return report_; }
    // The value of a variable for the protocol being laid out.
    std::optional<QString> Value(const QString& name) const;

private:
    // Fits the table rows to the texts of the current protocol: a row is as
    // tall as its wrapped title or growing value needs, and what lies below
    // moves down with it.
    void FitRows();

    DecrProtocolDocument document_;
    ProtocolValues current_;
    Report report_;
    RecordSource source_;
};

} // namespace quorvel::report
