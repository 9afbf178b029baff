/*
 * Builds a help window around a QTextBrowser, with a row of back and forward buttons, a find box,
 * previous and next arrows and a "not found" label above the page. Link clicks are routed by the
 * window itself: local, relative and qrc links are resolved against the current page and open
 * inside, and all others go to the desktop's handler. The back and forward buttons follow the
 * browser's history signals. Searches go through FindNext, which wraps round at the page's end and
 * reports through ShowFound. Retranslate sets every caption and runs from the constructor and from
 * each ShowPage.
 */
#include "ui/window/help_window.h"

#include "core/messages.h"
#include "core/program_texts.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString Text(ptext::Id id) {
    return QString::fromStdString(ProgramText(id));
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing only hides the window, so the same instance can be shown again with its page and
    // history.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(900, 700);

    back_ = new QToolButton;
    back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    forward_ = new QToolButton;
    forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    find_ = new QLineEdit;
    find_->setClearButtonEnabled(true);
    findPrevious_ = new QToolButton;
    findPrevious_->setArrowType(Qt::UpArrow);
    findNext_ = new QToolButton;
    findNext_->setArrowType(Qt::DownArrow);
    notFound_ = new QLabel;
    notFound_->setObjectName(QStringLiteral("lblHelpNotFound"));
    notFound_->hide();

    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Pages of the manual open here; links to the web go to the browser.
    browser_->setOpenLinks(false);
    // With the browser's own link handling off, this handler decides every click; for example a
    // link "page2.html" on …/ru/index.html resolves to …/ru/page2.html and opens inside.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() || url.isRelative() || url.scheme() == QLatin1String("qrc")) {
            browser_->setSource(browser_->source().resolved(url));
        } else {
            QDesktopServices::openUrl(url);
        }
    });

    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addStretch(1);
    bar->addWidget(find_, 2);
    bar->addWidget(findPrevious_);
    bar->addWidget(findNext_);
    bar->addWidget(notFound_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);

    // The buttons start off because the browser signals history availability only when it changes.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    connect(find_, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    // Any edit of the find text drops the red tint and hides the label until the next search.
    connect(find_, &QLineEdit::textChanged, this, [this] { ShowFound(true); });
    connect(findNext_, &QToolButton::clicked, this, [this] { FindNext(); });
    connect(findPrevious_, &QToolButton::clicked, this, [this] { FindNext(true); });
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        find_->setFocus();
        find_->selectAll();
    });
    auto* findAgain = new QShortcut(QKeySequence::FindNext, this);
    connect(findAgain, &QShortcut::activated, this, [this] { FindNext(); });
    Retranslate();
}

void HelpWindow::Retranslate() {
    setWindowTitle(QString::fromStdString(Msg(msg::ProgramName)) + " - " +
                   QString::fromStdString(Msg(msg::Help)));
    back_->setToolTip(Text(ptext::Back));
    forward_->setToolTip(Text(ptext::Forward));
    find_->setPlaceholderText(Text(ptext::Find));
    findPrevious_->setToolTip(Text(ptext::FindPrevious));
    findNext_->setToolTip(Text(ptext::FindNext));
    notFound_->setText(Text(ptext::NotFound));
}

void HelpWindow::ShowPage(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    // Only a different page resets the history; asking again for the shown page keeps its place
    // and its back and forward steps.
    if (browser_->source() != url) {
        browser_->setSource(url);
        browser_->clearHistory();
    }
    // Captions are refreshed on every call, so a language change made while the window was hidden
    // shows the next time a page is opened.
    Retranslate();
}

bool HelpWindow::FindNext(bool backward) {
    const QString text = find_->text();
    // An empty find text searches nothing and leaves the box's look as it is.
    if (text.isEmpty()) return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The search starts from the current selection, so repeated calls step from one hit to the
    // next.
    if (browser_->find(text, flags)) return ShowFound(true);
    // Nothing further: go round from the other end.
    QTextCursor cursor = browser_->textCursor();
    // Searching forward past the last hit moves the cursor to the start and searches once more; a
    // second failure means the text is nowhere on the page.
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    browser_->setTextCursor(cursor);
    return ShowFound(browser_->find(text, flags));
}

bool HelpWindow::ShowFound(bool found) {
    // A text the page does not hold tints the box and says so beside it, as
    // browsers do; typing clears both.
    QPalette palette = find_->style()->standardPalette();
    if (!found) palette.setColor(QPalette::Base, QColor(255, 214, 214));
    find_->setPalette(palette);
    notFound_->setVisible(!found);
    return found;
}

} // namespace quorvel
