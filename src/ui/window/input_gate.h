#pragma once
// While a long command runs on the window's thread (pumping events so the
// window keeps drawing), every click, key and wheel turn outside one widget
// (its abort button) and every close request of the window is held back, so
// nothing can change or close the project under the command.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quorvel {

class InputGate : public QObject {
public:
    InputGate(QWidget* open, QWidget* window) : open_(open), window_(window) {
        qApp->installEventFilter(this);
    }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return !IsOpen(watched);
        case QEvent::Close:
            if (watched == window_) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool IsOpen(QObject* watched) const {
        for (QObject* o = watched; o; o = o->parent())
            if (o == open_) return true;
        return false;
    }
    QWidget* open_;
    QWidget* window_;
};

} // namespace quorvel
