#pragma once
// The status bar of the main window: six text fields with the history
// button over the first, the link lamp, the progress bar and the two abort
// buttons laid on top.

#include <QColor>
#include <QRect>
#include <QStatusBar>
#include <QString>

#include <array>

class QProgressBar;
class QTimer;
class QToolButton;

namespace quorvel {

inline constexpr int kStatusFieldCount = 6;
// Widths of fields 1..4; field 0 takes what is left.
inline constexpr std::array<int, kStatusFieldCount> kStatusFieldWidths{0, 60, 90, 140, 20, 20};
inline constexpr int kLampOffMs = 100;

struct StatusLineLayout {
    std::array<QRect, kStatusFieldCount> fields;
    QRect historyButton;
    QRect abortButton; // both abort buttons share this place
    QRect progressBar;
    QRect lamp;
};

// Positions of the fields and controls on a bar of the given size. The last
// field is lastFieldWidth wide (20 unless it carries a note).
StatusLineLayout ComputeStatusLineLayout(int width, int height, int lastFieldWidth = 20);

enum class LampState { Idle, Transfer, Checking, Error };
QColor LampColor(LampState state);

class LinkLamp;

class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    void SetFieldText(int field, const QString& text);
    QString FieldText(int field) const;

    // A permanent note in the last field (empty: the plain 20-pixel field).
    void SetNote(const QString& note);
    QString Note() const { return note_; }

    // Lamp: set the colour and turn it grey again after kLampOffMs.
    void FlashLamp(LampState state);
    LampState Lamp() const;

    QToolButton* HistoryButton() const { return historyButton_; }
    QToolButton* AbortButton() const { return abortButton_; }
    QToolButton* CopyAbortButton() const { return copyAbortButton_; }
    QProgressBar* ProgressBar() const { return progress_; }

    const StatusLineLayout& Layout() const { return layout_; }

signals:
    void historyClicked();
    void abortClicked();
    void copyAbortClicked();
    // After every relayout, so a docked history window can snap again.
    void relaidOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Relayout();

    std::array<QString, kStatusFieldCount> texts_;
    QString note_;
    StatusLineLayout layout_;
    QToolButton* historyButton_;
    QToolButton* abortButton_;
    QToolButton* copyAbortButton_;
    QProgressBar* progress_;
    LinkLamp* lamp_;
    QTimer* lampTimer_;
};

} // namespace quorvel
