#pragma once
// One report page drawn on white paper at a zoom, with an optional marked
// text (the last find hit).

#include "report/report_layout.h"

#include <QRectF>
#include <QWidget>

namespace quorvel {

class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    // The page is not owned; it must stay valid while shown.
    void SetPage(const report::PreparedPage* page, int totalPages);
    void SetZoom(double zoom);
    // Marks a rectangle of the page in report units (empty: none).
    void SetMark(const QRectF& rect);
    QRectF Mark() const { return mark_; }
    const report::PreparedPage* Page() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const report::PreparedPage* page_ = nullptr;
    int totalPages_ = 0;
    double zoom_ = 1.0;
    QRectF mark_;
};

} // namespace quorvel
