/*
 * Switches the whole application between the desktop look and ten fixed light colour schemes. The
 * first call records the desktop's style name and palette before changing anything, so every later
 * restore returns to that original look. A scheme applies the Fusion style with a palette built
 * from its eight colours, and g_applied stores the number for AppliedSkin.
 */
#include "ui/window/skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <array>
#include <optional>

namespace quorvel {
namespace {

// Eight colours per scheme; PaletteOf reuses some of them for further palette roles, so one colour
// may fill several roles.
struct Scheme {
    QRgb window;
    QRgb windowText;
    QRgb base;
    QRgb alternateBase;
    QRgb button;
    QRgb buttonText;
    QRgb highlight;
    QRgb highlightedText;
};

// Acryl, Aluminium, Blue Shadows, Lucky, Notes Plastic, Opus, Snow Leopard,
// Topaz, Vienna Ext, WEB2. The table heads are drawn in black on the button
// face, so every scheme is a light one.
constexpr std::array<Scheme, 10> kSchemes{{
    {0xe8edf3, 0x1b2533, 0xffffff, 0xf2f5f9, 0xdfe6ee, 0x1b2533, 0x3d7ec9, 0xffffff},
    {0xd4d6d8, 0x202224, 0xf4f4f4, 0xe6e7e8, 0xc6c9cc, 0x202224, 0x6d7780, 0xffffff},
    {0xc9d3e0, 0x15202e, 0xeef2f7, 0xdfe6ef, 0xb4c2d4, 0x15202e, 0x2d5f99, 0xffffff},
    {0xf4ecd8, 0x3a2c12, 0xfffaf0, 0xf8f0dd, 0xead9b0, 0x3a2c12, 0xa86d0e, 0xffffff},
    {0xf3f0e2, 0x2c2b24, 0xfffdf2, 0xf6f2e0, 0xe4dfc4, 0x2c2b24, 0x7e9a3c, 0xffffff},
    {0xe3d6cf, 0x2a1f1c, 0xfbf6f3, 0xf1e7e1, 0xd4c0b5, 0x2a1f1c, 0x9c3f2c, 0xffffff},
    {0xeef1f4, 0x2a2e33, 0xffffff, 0xf5f7f9, 0xdde2e8, 0x2a2e33, 0x6b7d94, 0xffffff},
    {0xe9e3d3, 0x35301f, 0xfbf8ee, 0xf1ecde, 0xd9cfb2, 0x35301f, 0xa8842a, 0xffffff},
    {0xdde7ef, 0x182a3a, 0xf8fbfd, 0xeaf1f6, 0xc8d8e6, 0x182a3a, 0x2f6f9f, 0xffffff},
    {0xf5f8fa, 0x263238, 0xffffff, 0xeef3f6, 0xe1eaef, 0x263238, 0x1e8a80, 0xffffff},
}};

struct Desktop {
    QString styleName;
    QPalette palette;
};
// Stays empty until the first ApplySkin call that finds an application.
std::optional<Desktop> g_desktop;
int g_applied = 0;

QPalette PaletteOf(const Scheme& s) {
    QPalette p;
    p.setColor(QPalette::Window, QColor(s.window));
    p.setColor(QPalette::WindowText, QColor(s.windowText));
    p.setColor(QPalette::Base, QColor(s.base));
    p.setColor(QPalette::AlternateBase, QColor(s.alternateBase));
    p.setColor(QPalette::Button, QColor(s.button));
    p.setColor(QPalette::ButtonText, QColor(s.buttonText));
    // The text and tooltip roles reuse the window text and base colours rather than having their
    // own entries.
    p.setColor(QPalette::Text, QColor(s.windowText));
    p.setColor(QPalette::ToolTipBase, QColor(s.base));
    p.setColor(QPalette::ToolTipText, QColor(s.windowText));
    p.setColor(QPalette::Highlight, QColor(s.highlight));
    p.setColor(QPalette::HighlightedText, QColor(s.highlightedText));
    QColor muted(s.windowText);
    // Disabled text uses the normal colour at alpha 120 of 255, about 47% opacity, so it keeps the
    // scheme's hue.
    muted.setAlpha(120);
    p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    p.setColor(QPalette::Disabled, QPalette::Text, muted);
    QColor mutedButton(s.buttonText);
    mutedButton.setAlpha(120);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mutedButton);
    return p;
}

} // namespace

void ApplySkin(int number) {
    // Without a QApplication nothing changes, and g_applied keeps its value.
    if (!qApp) return;
    if (!g_desktop) g_desktop = Desktop{qApp->style()->name(), qApp->palette()};
    // Numbers 1..10 index kSchemes at number - 1; 0, negative numbers and 11 upward all restore
    // the desktop look.
    if (number < 1 || number > int(kSchemes.size())) {
        QApplication::setStyle(QStyleFactory::create(g_desktop->styleName));
        QApplication::setPalette(g_desktop->palette);
        g_applied = 0;
        return;
    }
    // Fusion draws with the application palette, so the scheme's colours are the ones that appear.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(PaletteOf(kSchemes[number - 1]));
    g_applied = number;
}

int AppliedSkin() {
    return g_applied;
}

} // namespace quorvel
