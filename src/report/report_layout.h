#pragma once
// Lays a report out into prepared pages: bands flow down the page from the
// top margin and break onto a new page when the next one does not fit; the
// page header repeats on every page; the page footer sits at the bottom
// margin; stretching texts grow their band and the band's other stretching
// texts with it. Texts are broken into their printed lines here, once, so
// that every renderer shows the same lines.

#include "report/report_model.h"

#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorvel::report {

struct PreparedText {
    QRectF Rect;       // report units from the paper's top left corner
    QStringList Lines; // the printed lines; "[TotalPages#]" is resolved by DisplayLines
    FontSpec Font;
    HAlign Horizontal = HAlign::Left;
    VAlign Vertical = VAlign::Top;
    Frame Border;
    BandKind Band = BandKind::MasterData;

    // The lines with "[TotalPages#]" replaced by the page count.
    QStringList DisplayLines(int totalPages) const;
    QString DisplayText(int totalPages) const { return DisplayLines(totalPages).join('\n'); }
};

struct PreparedPage {
    QSizeF SizeUnits; // paper size in report units
    QSizeF SizeMm;
    std::vector<PreparedText> Texts;
};

struct PreparedReport {
    QString Name;
    std::vector<PreparedPage> Pages;
    bool Finished = false; // all pages laid out; the page count is final
    int TotalPages() const { return static_cast<int>(Pages.size()); }
};

// Lays a report out one page at a time, so that a preview can show the first
// page while the rest is still being laid out. The report, its record sources
// and its callbacks must outlive the session.
class LayoutSession {
public:
    explicit LayoutSession(Report& report);
    ~LayoutSession();
    LayoutSession(const LayoutSession&) = delete;
    LayoutSession& operator=(const LayoutSession&) = delete;

    // Lays out at least one more page; false when the report is complete.
    bool Step();
    bool Finished() const;
    const PreparedReport& Result() const;
    PreparedReport TakeResult();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Lays the whole report out.
PreparedReport PrepareReport(Report& report);

} // namespace quorvel::report
