#pragma once
// The program's own help window: the shipped manual (HTML and its pictures)
// in a text browser, with back and forward, and a find box. It works on
// every machine, whatever the desktop offers for HTML files.

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace quorvel {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page (a local HTML file), its links followed inside.
    void ShowPage(const QString& path);
    // Captions in the current language.
    void Retranslate();

    QTextBrowser* Browser() const { return browser_; }
    QLineEdit* FindBox() const { return find_; }
    // "Not found" beside the find box, shown while its text is not on the page.
    QLabel* NotFoundLabel() const { return notFound_; }
    QToolButton* BackButton() const { return back_; }
    QToolButton* ForwardButton() const { return forward_; }

    // Selects the next (or previous) place of the find box's text, going on
    // from the start (or the end) when there is none further; false when the
    // page does not hold it.
    bool FindNext(bool backward = false);

private:
    bool ShowFound(bool found);

    QTextBrowser* browser_ = nullptr;
    QLineEdit* find_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* findPrevious_ = nullptr;
    QToolButton* findNext_ = nullptr;
    QLabel* notFound_ = nullptr;
};

} // namespace quorvel
