/*
 * Lays out four panels that share the width equally and switches them between two roles. Show
 * pushes the cursor readouts into them; while the mouse is over the bar, they show the captions
 * for the current result kind, with the hint of the panel under the mouse. Both the kind and
 * whether the RMS panels apply are read through the callbacks on every use, so they always follow
 * the tab's current state. Leaving the bar clears every panel.
 */
#include "ui/charts/spectr_status_bar.h"

#include "core/messages.h"
#include "ui/charts/panel_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolTip>

namespace quorvel {

SpectrStatusBar::SpectrStatusBar(std::function<ResultKind()> kind, std::function<bool()> rmsPanels,
                                 QWidget* parent)
    : QWidget(parent), kind_(std::move(kind)), rmsPanels_(std::move(rmsPanels)) {
    // Without mouse tracking, mouseMoveEvent would only arrive while a button is held.
    setMouseTracking(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (PanelLabel*& panel : panels_) {
        panel = new PanelLabel(this);
        // The panels let mouse events through, so moves over them reach the bar's own handlers.
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        panel->setMinimumWidth(1);
        // The Ignored policy, stretch 1 and a one-pixel minimum give each panel a quarter of the
        // width, whatever the length of its text.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(panel, 1);
    }
}

QString SpectrStatusBar::Text(int i) const {
    return (i >= 0 && i < 4) ? Panel(i)->text() : QString();
}

void SpectrStatusBar::Show(const StatusPanels& panels) {
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i]) panels_[i]->setText(QString::fromStdString(*panels[i]));
}

void SpectrStatusBar::Clear() {
    for (PanelLabel* p : panels_)
        p->clear();
}

QString SpectrStatusBar::PanelHint(int panel) const {
    const ResultKind kind = kind_();
    // On the Meas tab, panels 2 and 3 get no hint while the RMS values do not apply; on the Decr
    // tab every panel asks for its hint.
    if (kind == ResultKind::Meas && panel >= 2 && !rmsPanels_()) return {};
    return QString::fromStdString(SpectrStatusHint(kind, panel, LanguageFlag()));
}

void SpectrStatusBar::ShowCaptions(int x) {
    const ResultKind kind = kind_();
    const Lang lang = LanguageFlag();
    // Panels 2 and 3 without partial RMS values keep what they show.
    const bool rms = kind == ResultKind::Decr || rmsPanels_();
    for (int i = 0; i < 4; ++i) {
        if (i >= 2 && !rms) continue;
        Panel(i)->setText(QString::fromStdString(SpectrStatusCaption(kind, i, lang)));
    }
    int panel = 0;
    // Picks the rightmost panel whose left edge is at or before x, so the one-pixel gaps belong to
    // the panel on their left.
    for (int i = 0; i < 4; ++i)
        if (x >= Panel(i)->geometry().left()) panel = i;
    const QString hint = PanelHint(panel);
    // The tip is only replaced when the hint changes, so moving within one panel does not make it
    // flicker. hideText removes the previous panel's hint even when the new hint is empty.
    if (hint != toolTip()) {
        setToolTip(hint);
        QToolTip::hideText();
        if (!hint.isEmpty()) QToolTip::showText(mapToGlobal(QPoint(x, 0)), hint, this);
    }
}

void SpectrStatusBar::mouseMoveEvent(QMouseEvent* event) {
    ShowCaptions(event->position().toPoint().x());
    QWidget::mouseMoveEvent(event);
}

void SpectrStatusBar::leaveEvent(QEvent* event) {
    Clear();
    QWidget::leaveEvent(event);
}

bool SpectrStatusBar::event(QEvent* event) {
    // Returning true marks Qt's own tooltip request as handled, so only the hints placed by mouse
    // moves appear.
    if (event->type() == QEvent::ToolTip) return true; // shown by the mouse moves
    return QWidget::event(event);
}

} // namespace quorvel
