#pragma once
// A one-line sunken text panel: the status-bar panels under the spectrum
// charts and the origin panel beside the channel buttons. A new text repaints
// the panel alone. A QLabel asks for a new layout on every text it is given,
// and the request climbs to the tab widget, which then repaints the whole
// window: each row selection and each mouse move over a chart did so.

#include <QFrame>
#include <QString>

namespace quorvel {

class PanelLabel : public QFrame {
    Q_OBJECT
public:
    explicit PanelLabel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void clear() { setText(QString()); }

    // One line of text whatever the text: the layout never depends on it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
};

} // namespace quorvel
