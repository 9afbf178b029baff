#include "ui/window/language_window.h"

#include "core/messages.h"
#include "ui/window/flag_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

namespace quorvel {

TfrmLanguage::TfrmLanguage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("frmLanguage");
    setWindowTitle(QString::fromUtf8("Язык (Language)"));
    auto* layout = new QHBoxLayout(this);
    const struct {
        const char* name;
        const char* text;
        int language;
    } choices[] = {{"btnRus", "Русский", kLangRussian}, {"btnEng", "English", kLangEnglish}};
    for (const auto& c : choices) {
        auto* b = new QPushButton(LanguageFlagIcon(c.language), QString::fromUtf8(c.text), this);
        b->setObjectName(c.name);
        const int language = c.language;
        connect(b, &QPushButton::clicked, this, [this, language] {
            choice_ = language;
            accept();
        });
        layout->addWidget(b);
    }
    setFixedSize(sizeHint());
}

void TfrmLanguage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred, and kept on the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    QPoint p(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    if (p.x() < 0) p.setX(0);
    if (p.y() < 0) p.setY(0);
    if (p.x() > s.width() - 50) p.setX(s.width() / 2);
    if (p.y() > s.height() - 50) p.setY(s.height() / 2);
    move(p);
}

std::optional<int> AskFirstLanguage() {
    TfrmLanguage window;
    window.exec();
    return window.Choice();
}

} // namespace quorvel
