#include "ui/charts/chart_base.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWheelEvent>

#include <cmath>

namespace quorvel {

namespace {

constexpr int kMenuOffset = 3; // pixels right and below the mouse

} // namespace

ChartBase::ChartBase(ChartType type, QWidget* parent) : QCustomPlot(parent), type_(type) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setInteractions(QCP::Interactions()); // navigation is the program's own
    setNoAntialiasingOnDrag(true);
    menu_ = new QMenu(this);
    xAxis->setRange(0, 1);
    yAxis->setRange(0, 1);
}

AxisRange ChartBase::Range() const {
    return {xAxis->range().lower, xAxis->range().upper};
}

void ChartBase::SetRange(AxisRange r) {
    // QCPRange::validRange refuses a zero or inverted width; keep the
    // current range then.
    if (!(r.Max > r.Min)) return;
    xAxis->setRange(r.Min, r.Max);
    FitValueAxis();
    replot();
}

void ChartBase::Navigate(AxisRange r) {
    const AxisRange before = Range();
    SetRange(r);
    if (!(Range() == before)) emit rangeChangedByUser();
}

void ChartBase::Wheel(int delta, bool ctrl) {
    if (type_ == ChartType::Signal && !(full_ > 0)) return;
    Navigate(WheelRange(type_, Range(), full_, delta, ctrl, minZoomShare_));
}

void ChartBase::Home() {
    Navigate(HomeRange(Range()));
}

void ChartBase::End() {
    Navigate(EndRange(Range(), full_));
}

void ChartBase::PageUp() {
    Navigate(PageUpRange(Range(), full_));
}

void ChartBase::PageDown() {
    Navigate(PageDownRange(Range(), full_));
}

void ChartBase::DefaultZoom(bool ctrl) {
    if (ctrl) Navigate(DefaultRange(full_));
}

QString ChartBase::BottomTitle() const {
    return xAxis->label();
}

QString ChartBase::LeftTitle() const {
    return yAxis->label();
}

void ChartBase::SetLeftTitle(const QString& title) {
    yAxis->setLabel(title);
}

void ChartBase::SetBottomTitle(const QString& title) {
    xAxis->setLabel(title);
}

void ChartBase::ReplotAfterNavigation() {
    FitValueAxis();
    replot();
}

void ChartBase::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    Wheel(delta, event->modifiers() & Qt::ControlModifier);
    event->accept();
}

void ChartBase::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        Wheel(-1, ctrl);
        break;
    case Qt::Key_Right:
        Wheel(1, ctrl);
        break;
    case Qt::Key_Down:
        DefaultZoom(ctrl);
        break;
    case Qt::Key_Up:
        if (type_ != ChartType::Spectrum) return QCustomPlot::keyPressEvent(event);
        emit maxZoomRequested();
        break;
    case Qt::Key_Home:
        Home();
        break;
    case Qt::Key_End:
        End();
        break;
    case Qt::Key_PageUp:
        PageUp();
        break;
    case Qt::Key_PageDown:
        PageDown();
        break;
    default:
        return QCustomPlot::keyPressEvent(event);
    }
    event->accept();
}

void ChartBase::mousePressEvent(QMouseEvent* event) {
    // A press of any other button can never end in the menu.
    rightDown_ = event->button() == Qt::RightButton;
    panned_ = !rightDown_;
    menuDone_ = false;
    pressPos_ = event->position().toPoint();
    pressRange_ = Range();
    QCustomPlot::mousePressEvent(event);
}

void ChartBase::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (rightDown_ && (event->buttons() & Qt::RightButton) && pos.x() != pressPos_.x()) {
        // Horizontal panning: the axis follows the mouse.
        const double shift = xAxis->pixelToCoord(pressPos_.x()) - xAxis->pixelToCoord(pos.x());
        panned_ = true;
        Navigate({pressRange_.Min + shift, pressRange_.Max + shift});
    }
    emit cursorMoved(xAxis->pixelToCoord(pos.x()), axisRect()->rect().contains(pos));
    QCustomPlot::mouseMoveEvent(event);
}

void ChartBase::mouseReleaseEvent(QMouseEvent* event) {
    QCustomPlot::mouseReleaseEvent(event);
    rightDown_ = false;
    if (menuDone_) return;
    menuDone_ = true;
    if (panned_) {
        panned_ = false;
        return;
    }
    const QPoint global =
        mapToGlobal(event->position().toPoint() + QPoint(kMenuOffset, kMenuOffset));
    emit popupRequested(global);
    if (!menu_->isEmpty()) menu_->popup(global);
}

void ChartBase::leaveEvent(QEvent* event) {
    emit cursorLeft();
    QCustomPlot::leaveEvent(event);
}

void ChartBase::CopyImage() {
    QApplication::clipboard()->setPixmap(toPixmap());
}

void ChartBase::RenderOnPrinter(QPrinter& printer, const QString& title) {
    QCPTextElement* heading = nullptr;
    if (!title.isEmpty()) {
        plotLayout()->insertRow(0);
        heading = new QCPTextElement(this, title, QFont(font().family(), 12, QFont::Bold));
        plotLayout()->addElement(0, 0, heading);
    }
    QCPPainter painter(&printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int width = page.width();
    const int height = page.height();
    // Lay the chart out at screen size and scale it onto the page.
    const double scale = std::max(1.0, static_cast<double>(width) / std::max(1, this->width()));
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    toPainter(&painter, static_cast<int>(width / scale), static_cast<int>(height / scale));
    painter.end();
    if (heading) {
        plotLayout()->remove(heading);
        plotLayout()->simplify();
    }
    replot();
}

QMarginsF PrintMarginsMm(const PrintSettings& print, const QSizeF& pageMm) {
    auto part = [](int percent, double extent) {
        return std::clamp(percent, 0, 45) / 100.0 * extent;
    };
    return {part(print.leftMargin, pageMm.width()), part(print.topMargin, pageMm.height()),
            part(print.rightMargin, pageMm.width()), part(print.bottomMargin, pageMm.height())};
}

void StorePrintMargins(const QMarginsF& marginsMm, const QSizeF& pageMm, PrintSettings& print) {
    auto percent = [](double mm, double extent) {
        return extent > 0 ? static_cast<int>(std::lround(mm / extent * 100.0)) : 0;
    };
    print.leftMargin = percent(marginsMm.left(), pageMm.width());
    print.topMargin = percent(marginsMm.top(), pageMm.height());
    print.rightMargin = percent(marginsMm.right(), pageMm.width());
    print.bottomMargin = percent(marginsMm.bottom(), pageMm.height());
}

void ChartBase::PrintWithPreview(const QString& title, PrintSettings& print) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QSizeF pageMm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    printer.setPageMargins(PrintMarginsMm(print, pageMm), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &title](QPrinter* p) { RenderOnPrinter(*p, title); });
    preview.exec();
    const QPageLayout layout = printer.pageLayout();
    StorePrintMargins(layout.margins(QPageLayout::Millimeter),
                      layout.fullRect(QPageLayout::Millimeter).size(), print);
}

} // namespace quorvel
