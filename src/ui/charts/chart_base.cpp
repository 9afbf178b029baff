#include "ui/charts/chart_base.h"

#include "ui/charts/chart_page_margins.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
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
    // Any replot, asked for or QCustomPlot's own, settles a pending request.
    connect(this, &QCustomPlot::afterReplot, this, [this] { replotPending_ = false; });
    // The plotting rectangle's height is known once the layout is done; the
    // label's length does not change the layout, so it can be fitted then.
    connect(this, &QCustomPlot::afterLayout, this, &ChartBase::FitLeftTitle);
}

// A queued replot runs as an event of its own and its picture reaches the
// screen in an update of its own, while the tables changed by the same
// selection are painted in another. Instead the chart marks itself dirty and
// draws its layers when the window starts the screen update that paints it,
// so that one selection gives one update of the window.
void ChartBase::RequestReplot() {
    if (replotPending_) return;
    QWidget* top = window();
    if (!isVisible() || top == nullptr) {
        // Nothing is painted while hidden; keep the layout and buffers current
        // for whoever reads them (export, pixel mapping).
        replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    replotPending_ = true;
    if (top != this && top != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    update();
}

void ChartBase::ReplotIfPending() {
    if (replotPending_) replot(QCustomPlot::rpQueuedRefresh);
}

bool ChartBase::eventFilter(QObject* watched, QEvent* event) {
    // Before the window paints its dirty regions.
    if (watched == watchedWindow_ && event->type() == QEvent::UpdateRequest) ReplotIfPending();
    return QCustomPlot::eventFilter(watched, event);
}

bool ChartBase::event(QEvent* event) {
    // A chart that is a window of its own gets the update request itself.
    if (event->type() == QEvent::UpdateRequest) ReplotIfPending();
    return QCustomPlot::event(event);
}

void ChartBase::paintEvent(QPaintEvent* event) {
    // Painted outside a window update (grab, render): draw what is pending
    // first. Its refresh request only marks the chart again.
    ReplotIfPending();
    QCustomPlot::paintEvent(event);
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
    RequestReplot();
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
    return leftTitle_;
}

void ChartBase::SetLeftTitle(const QString& title) {
    leftTitle_ = title;
    yAxis->setLabel(title);
    FitLeftTitle();
}

void ChartBase::FitLeftTitle() {
    const int room = axisRect()->height();
    if (room <= 0 || leftTitle_.isEmpty()) return;
    const QFontMetrics metrics(yAxis->labelFont());
    QString shown = leftTitle_;
    if (metrics.horizontalAdvance(shown) > room) {
        const int comma = leftTitle_.lastIndexOf(QLatin1String(", "));
        const QString unit = comma >= 0 ? leftTitle_.mid(comma + 2) : QString();
        shown = !unit.isEmpty() && metrics.horizontalAdvance(unit) <= room
                    ? unit
                    : metrics.elidedText(leftTitle_, Qt::ElideRight, room);
    }
    if (yAxis->label() != shown) yAxis->setLabel(shown);
}

void ChartBase::SetBottomTitle(const QString& title) {
    xAxis->setLabel(title);
}

void ChartBase::ReplotAfterNavigation() {
    FitValueAxis();
    RequestReplot();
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

double PrintLayoutDpi(int resolution, double printerDpi, double screenDpi) {
    if (!(screenDpi > 0)) return printerDpi;
    const int percent = resolution < 0 ? std::clamp(-resolution, 1, 100) : 100;
    return std::min(printerDpi, screenDpi * 100.0 / percent);
}

void ChartBase::RenderOnPrinter(QPrinter& printer, const QString& title, int resolution) {
    QCPTextElement* heading = nullptr;
    if (!title.isEmpty()) {
        plotLayout()->insertRow(0);
        heading = new QCPTextElement(this, title, QFont(font().family(), 12, QFont::Bold));
        plotLayout()->addElement(0, 0, heading);
    }
    const QRect page = ChartPrintRect(printer);
    const int width = std::max(1, page.width());
    const int height = std::max(1, page.height());
    auto vectorModes = [](QCPPainter& p) {
        p.setMode(QCPPainter::pmVectorized);
        p.setMode(QCPPainter::pmNoCaching);
        // Lines grow with the chart like its text instead of staying one dot.
        p.setMode(QCPPainter::pmNonCosmetic);
    };
    QCPPainter painter(&printer);
    vectorModes(painter);
    // The chart is laid out on a picture whose dots are as large as the
    // resolution asks; the picture keeps the text's size in those dots, so
    // scaling it onto the page scales text, lines and plot alike. (Drawn on
    // the printer directly, the chart would measure its text with the
    // screen's metrics and push the axis titles off the page.)
    QPicture picture;
    const double printerDpi = printer.resolution();
    const double layoutDpi = PrintLayoutDpi(resolution, printerDpi, picture.logicalDpiX());
    {
        const int layoutWidth =
            std::max(1, static_cast<int>(std::lround(width * layoutDpi / printerDpi)));
        const int layoutHeight =
            std::max(1, static_cast<int>(std::lround(height * layoutDpi / printerDpi)));
        QCPPainter recorder(&picture);
        vectorModes(recorder);
        toPainter(&recorder, layoutWidth, layoutHeight);
        recorder.end();
        // Playing a picture already scales it from its own resolution to the
        // device's: only the rest of the page scale is added.
        const double playedX = static_cast<double>(printer.logicalDpiX()) / picture.logicalDpiX();
        const double playedY = static_cast<double>(printer.logicalDpiY()) / picture.logicalDpiY();
        painter.translate(page.topLeft());
        painter.scale(static_cast<double>(width) / layoutWidth / playedX,
                      static_cast<double>(height) / layoutHeight / playedY);
        painter.drawPicture(0, 0, picture);
    }
    painter.end();
    if (heading) {
        plotLayout()->remove(heading);
        plotLayout()->simplify();
    }
    RequestReplot();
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
    SetChartPageMargins(printer, print);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &title, &print](QPrinter* p) { RenderOnPrinter(*p, title, print.resolution); });
    preview.exec();
    const QPageLayout layout = printer.pageLayout();
    StorePrintMargins(layout.margins(QPageLayout::Millimeter),
                      layout.fullRect(QPageLayout::Millimeter).size(), print);
}

} // namespace quorvel
