#pragma once
// StatusHistoryWindow: the message history window. It floats freely or docks to an
// edge of the main window; a docked window follows the main window.

#include "ui/window/dock_geometry.h"

#include <QString>
#include <QTime>
#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace quorvel {

// One history line: "hh:mm:ss,zzz: " + text.
QString HistoryLine(const QTime& time, const QString& text);

class StatusHistoryWindow : public QWidget {
    Q_OBJECT
public:
    // mainWindow is the window it docks to and its parent.
    explicit StatusHistoryWindow(QWidget* mainWindow);

    void AddLine(const QString& line);
    QString HistoryText() const;

    int DockCode() const { return dockCode_; }
    void SetDockCode(int code) { dockCode_ = code; }

    // The history button: hide a visible window, otherwise place it below or
    // above the main window when there is room and show it.
    void ToggleFromButton();
    // The window was moved or resized: recompute DockCode, restart the timer.
    void CheckDockedState();
    // Snap to the main window by DockCode (the timer's job, also called directly).
    void snapToMainWindow();
    // The main window moved by delta.
    void MainWindowMoved(const QPoint& delta);

    QTimer* DockTimer() const { return dockTimer_; }

    // Frame rectangles as the docking rules see them.
    DockRect OwnRect() const;
    DockRect MainRect() const;
    // Moves and resizes so that the frame becomes r.
    void ApplyFrameRect(const DockRect& r);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* main_;
    QPlainTextEdit* memo_;
    QTimer* dockTimer_;
    int dockCode_ = kDockFree;
    bool placing_ = false; // our own moves must not re-run the docking check
};

} // namespace quorvel
