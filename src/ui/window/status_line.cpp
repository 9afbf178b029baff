/*
 * Draws a status bar of fixed fields by hand and places child widgets over it: a history button
 * over field 0, two abort buttons sharing one spot in field 2, a progress bar in field 3 and a
 * link lamp. ComputeStatusLineLayout turns the bar's size into rectangles. Relayout applies them
 * at construction, on resize and when the note changes, then emits relaidOut. paintEvent draws
 * each field's sunken panel and elided text; when a note is set, the last field shows the note
 * instead.
 */
#include "ui/window/status_line.h"

#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>

namespace quorvel {

StatusLineLayout ComputeStatusLineLayout(int width, int height, int lastFieldWidth) {
    StatusLineLayout l;
    // Every field except the first has a fixed width, with the last one passed in, so field 0
    // takes the rest. A width of 800 with fixed fields summing to 500 gives field 0 300 px, and it
    // gets 0 when the bar is narrower than the fixed part.
    int fixed = lastFieldWidth;
    for (int i = 1; i < kStatusFieldCount - 1; ++i)
        fixed += kStatusFieldWidths[i];
    int x = 0;
    for (int i = 0; i < kStatusFieldCount; ++i) {
        int w = i == 0                       ? std::max(0, width - fixed)
                : i == kStatusFieldCount - 1 ? lastFieldWidth
                                             : kStatusFieldWidths[i];
        l.fields[i] = QRect(x, 0, w, height);
        x += w;
    }
    const QRect& f0 = l.fields[0];
    // The history button fills field 0 with a 2 px inset on every side.
    l.historyButton = QRect(2, 2, std::max(0, f0.width() - 4), std::max(0, height - 4));
    const QRect& f2 = l.fields[2];
    // The 22x19 abort button sits 2 px in from field 2's right edge and is centred vertically: a
    // height of 22 gives a top of (22 - 19) / 2 = 1.
    l.abortButton = QRect(f2.x() + f2.width() - 2 - 22, (height - 19) / 2, 22, 19);
    const QRect& f3 = l.fields[3];
    l.progressBar = QRect(f3.x() + 3, (height - 13) / 2, f3.width() - 22, 13);
    // The progress bar ends at field 3's right edge minus 19, so the lamp's left edge, 25 px past
    // that, lands 6 px beyond field 3.
    l.lamp = QRect(l.progressBar.x() + l.progressBar.width() + 25, (height - 8) / 2, 8, 8);
    return l;
}

QColor LampColor(LampState state) {
    switch (state) {
    case LampState::Transfer:
        return QColor(Qt::green); // lime
    case LampState::Checking:
        return QColor(Qt::yellow);
    case LampState::Error:
        return QColor(Qt::red);
    case LampState::Idle:
        break;
    }
    return QColor(Qt::gray);
}

// The round link indicator.
class LinkLamp : public QWidget {
public:
    explicit LinkLamp(QWidget* parent) : QWidget(parent) {
        // Mouse events pass through the lamp to the status bar beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void SetState(LampState s) {
        state_ = s;
        update();
    }
    LampState State() const { return state_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(Qt::darkGray));
        p.setBrush(LampColor(state_));
        p.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }

private:
    LampState state_ = LampState::Idle;
};

namespace {

QToolButton* MakeAbortButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_BrowserStop));
    b->hide();
    return b;
}

} // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    setMinimumHeight(22);

    historyButton_ = new QToolButton(this);
    historyButton_->setObjectName("sbStatus");
    historyButton_->setAutoRaise(true);
    historyButton_->setCursor(Qt::PointingHandCursor);
    connect(historyButton_, &QToolButton::clicked, this, &StatusLine::historyClicked);

    abortButton_ = MakeAbortButton(this);
    abortButton_->setObjectName("sbAbort");
    connect(abortButton_, &QToolButton::clicked, this, &StatusLine::abortClicked);
    copyAbortButton_ = MakeAbortButton(this);
    copyAbortButton_->setObjectName("sbCopyAbort");
    connect(copyAbortButton_, &QToolButton::clicked, this, &StatusLine::copyAbortClicked);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->hide();

    lamp_ = new LinkLamp(this);
    lampTimer_ = new QTimer(this);
    lampTimer_->setSingleShot(true);
    lampTimer_->setInterval(kLampOffMs);
    // Single-shot timer: the lamp returns to Idle kLampOffMs after the last flash.
    connect(lampTimer_, &QTimer::timeout, this, [this] { lamp_->SetState(LampState::Idle); });

    Relayout();
}

void StatusLine::SetFieldText(int field, const QString& text) {
    if (field < 0 || field >= kStatusFieldCount) return;
    texts_[field] = text;
    // Repaints only that field's rectangle; out-of-range field numbers are ignored.
    update(layout_.fields[field]);
}

QString StatusLine::FieldText(int field) const {
    if (field < 0 || field >= kStatusFieldCount) return {};
    return texts_[field];
}

void StatusLine::SetNote(const QString& note) {
    note_ = note;
    // The note changes the last field's width, so the layout is recomputed before the full
    // repaint.
    Relayout();
    update();
}

void StatusLine::FlashLamp(LampState state) {
    // Restarting the timer on every flash keeps the lamp lit until kLampOffMs pass without a new
    // flash.
    lampTimer_->stop();
    lamp_->SetState(state);
    lampTimer_->start();
}

LampState StatusLine::Lamp() const {
    return lamp_->State();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    Relayout();
}

void StatusLine::Relayout() {
    // A note widens the last field to its text width plus 12 px; without a note the field keeps
    // its table width.
    const int lastWidth = note_.isEmpty() ? kStatusFieldWidths[kStatusFieldCount - 1]
                                          : fontMetrics().horizontalAdvance(note_) + 12;
    layout_ = ComputeStatusLineLayout(width(), height(), lastWidth);
    historyButton_->setGeometry(layout_.historyButton);
    abortButton_->setGeometry(layout_.abortButton);
    copyAbortButton_->setGeometry(layout_.abortButton);
    progress_->setGeometry(layout_.progressBar);
    lamp_->setGeometry(layout_.lamp);
    emit relaidOut();
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int i = 0; i < kStatusFieldCount; ++i) {
        // Panels are drawn 1 px inside each field rectangle, and the text sits a further 4 px in
        // from the left and 2 px from the right.
        const QRect r = layout_.fields[i].adjusted(1, 1, -1, -1);
        qDrawShadePanel(&p, r, palette(), true, 1);
        const QString text = i == kStatusFieldCount - 1 && !note_.isEmpty() ? note_ : texts_[i];
        const QRect textRect = r.adjusted(4, 0, -2, 0);
        p.setPen(palette().color(QPalette::WindowText));
        // Text too long for its field is cut with an ellipsis on the right.
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
}

} // namespace quorvel
