/*
 * Asks for the interface language in a dialog with one flag button per language. A click stores
 * that language in choice_ and accepts the dialog. The title bar has no buttons, and the help key
 * runs the callback given to the constructor. showEvent centres the fixed-size window on the
 * primary screen, and AskFirstLanguage runs it modally and returns the stored choice, which stays
 * empty when exec ends without a click.
 */
#include "ui/window/language_window.h"

#include "core/messages.h"
#include "ui/window/flag_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace quorvel {

LanguageWindow::LanguageWindow(QWidget* parent, std::function<void()> help)
    // A title bar without buttons: the window ends only by a choice.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      help_(std::move(help)) {
    setObjectName("frmLanguage");
    // The title is in both languages because none has been chosen yet.
    setWindowTitle(QString::fromUtf8("Язык (Language)"));
    auto* layout = new QHBoxLayout(this);
    const struct {
        const char* name;
        const char* text;
        Lang language;
    } choices[] = {{"btnRus", "Русский", Lang::Russian}, {"btnEng", "English", Lang::English}};
    for (const auto& c : choices) {
        auto* b = new QPushButton(LanguageFlagIcon(c.language), QString::fromUtf8(c.text), this);
        b->setObjectName(c.name);
        // Copied out of the loop element so the lambda captures the value itself.
        const Lang language = c.language;
        connect(b, &QPushButton::clicked, this, [this, language] {
            choice_ = language;
            accept();
        });
        layout->addWidget(b);
    }
    // The help key opens the main window's help.
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [this] {
        if (help_) help_();
    });
    // Wide enough for the whole title beside the title bar's icon.
    const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) * 5 / 4 + 96;
    // The size is fixed, so the window cannot be resized.
    setFixedSize(std::max(sizeHint().width(), titleWidth), sizeHint().height());
}

void LanguageWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred, and kept on the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    QPoint p(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    if (p.x() < 0) p.setX(0);
    if (p.y() < 0) p.setY(0);
    // A centred corner that would lie within 50 pixels of the right or bottom edge is moved to the
    // middle of the screen instead.
    if (p.x() > s.width() - 50) p.setX(s.width() / 2);
    if (p.y() > s.height() - 50) p.setY(s.height() / 2);
    move(p);
}

std::optional<Lang> AskFirstLanguage(std::function<void()> help) {
    LanguageWindow window(nullptr, std::move(help));
    window.exec();
    return window.Choice();
}

} // namespace quorvel
