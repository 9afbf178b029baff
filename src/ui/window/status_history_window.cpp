/*
 * Shows timestamped status history in a read-only text tool window that can dock to the main
 * window's frame. Moves and resizes by the user go through CheckDockedState, which recomputes the
 * dock code from both frame rectangles and restarts a delay timer. When the timer fires,
 * snapToMainWindow asks the docking rules for the snapped frame and applies it. The placing_ flag
 * marks the window's own moves so they do not start that check again.
 */
#include "ui/window/status_history_window.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

QString HistoryLine(const QTime& time, const QString& text) {
    // Example: 9:05:03.007 with "Ready" gives "09:05:03,007: Ready".
    return time.toString(QStringLiteral("hh:mm:ss,zzz")) + QStringLiteral(": ") + text;
}

StatusHistoryWindow::StatusHistoryWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), main_(mainWindow) {
    setObjectName("frmStatus");
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("MemoStatus");
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    resize(500, 400);

    dockTimer_ = new QTimer(this);
    dockTimer_->setInterval(kDockDelayMs);
    connect(dockTimer_, &QTimer::timeout, this, &StatusHistoryWindow::snapToMainWindow);
}

void StatusHistoryWindow::AddLine(const QString& line) {
    memo_->appendPlainText(line);
    // Scrolling to the maximum after each append keeps the newest line in view.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

QString StatusHistoryWindow::HistoryText() const {
    return memo_->toPlainText();
}

DockRect StatusHistoryWindow::OwnRect() const {
    const QRect r = frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

DockRect StatusHistoryWindow::MainRect() const {
    const QRect r = main_->frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void StatusHistoryWindow::ApplyFrameRect(const DockRect& r) {
    placing_ = true;
    // Decorations are outside geometry(); keep them out of the client size.
    const int extraW = frameGeometry().width() - geometry().width();
    const int extraH = frameGeometry().height() - geometry().height();
    // Example: a 510x430 frame around a 500x400 client gives extras of 10 and 30, so a target
    // frame of 600x300 resizes the client to 590x270; each size is kept at least 1.
    resize(std::max(1, r.width - extraW), std::max(1, r.height - extraH));
    move(r.left, r.top);
    placing_ = false;
}

void StatusHistoryWindow::ToggleFromButton() {
    if (isVisible()) {
        hide();
        // Hiding also marks the window free, so the next show places it from scratch.
        dockCode_ = kDockFree;
        return;
    }
    // Shown first: the frame, and with it the outer size, exists only then.
    show();
    const QScreen* screen = main_->screen();
    // A missing screen falls back to a fixed rectangle; only its bottom edge is passed to the
    // placement rules.
    const QRect sg = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const DockPlacement p = PlacementOnOpen(OwnRect(), MainRect(), sg.y() + sg.height());
    dockCode_ = p.dockCode;
    snapToMainWindow();
    raise();
}

void StatusHistoryWindow::CheckDockedState() {
    dockTimer_->start();
    dockCode_ = DockCodeFor(OwnRect(), MainRect());
}

void StatusHistoryWindow::snapToMainWindow() {
    if (dockCode_ == kDockFree) return;
    dockTimer_->stop();
    ApplyFrameRect(SnapToMain(dockCode_, OwnRect(), MainRect()));
}

void StatusHistoryWindow::MainWindowMoved(const QPoint& delta) {
    dockTimer_->start();
    if (dockCode_ != kDockFree) {
        placing_ = true;
        // A docked window follows by the same delta without re-running the check; the restarted
        // timer later snaps it exactly.
        move(pos() + delta);
        placing_ = false;
    } else {
        // A free window is rechecked, since the main window may now sit against it.
        CheckDockedState();
    }
}

void StatusHistoryWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Only moves made by the user while the window is shown are checked; the window's own
    // placements set placing_.
    if (!placing_ && isVisible()) CheckDockedState();
}

void StatusHistoryWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!placing_ && isVisible()) CheckDockedState();
}

} // namespace quorvel
