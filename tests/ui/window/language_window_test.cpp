// The first-start language window and the toolkit's own texts in the chosen
// language.

#include "core/messages.h"
#include "core/user_prompt.h"
#include "ui/window/language_window.h"
#include "ui/window/main_window.h"
#include "ui/window/message_box_prompt.h"
#include "ui/window/qt_translations.h"

#include "qstring_printer.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The help callback only counts calls, so the test can see whether F1 reaches it without any help
// window opening.
TEST(LanguageWindowTest, NoTitleBarButtonsTheWholeTitleAndTheMainWindowsHelp) {
    int helpRequests = 0;
    LanguageWindow window(nullptr, [&helpRequests] { ++helpRequests; });
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Язык (Language)"));
    const Qt::WindowFlags flags = window.windowFlags();
    // With CustomizeWindowHint set, the window manager shows only the hints present, so leaving
    // out the button hints below really removes those buttons.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "only the hints given below";
    for (Qt::WindowType button :
         {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowContextHelpButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(flags & button) << button;
    // Wide enough for the title beside the title bar's icon, and of fixed size.
    EXPECT_GE(window.width(), window.fontMetrics().horizontalAdvance(window.windowTitle()) + 80);
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    // The window must be shown and active before the key click, or F1 is not delivered to it.
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(helpRequests, 1);
    EXPECT_TRUE(window.isVisible()) << "help does not answer the question";
    // Looks the English button up by its object name and clicks it, which is what sets the
    // window's choice.
    window.findChild<QPushButton*>("btnEng")->click();
    EXPECT_EQ(window.Choice(), Lang::English);
}

TEST(QtTranslationsTest, MessageBoxButtonsFollowTheInterfaceLanguage) {
    MainWindow form;
    // Builds a new box on each call, so its Cancel text reflects whichever toolkit translation is
    // loaded at that moment.
    auto cancelText = [] {
        PromptRequest r{"text", "", PromptButtons::YesNoCancel, PromptAnswer::No,
                        PromptIcon::Question};
        auto box = BuildMessageBox(r, nullptr, "QUORVEL");
        return box->button(QMessageBox::Cancel)->text();
    };
    // After switching to Russian, both message box buttons and file dialog texts come from the
    // toolkit's Russian translation.
    form.setRussian(false);
    EXPECT_EQ(cancelText(), QString::fromUtf8("Отмена"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"),
              QStringLiteral("File &name:"))
        << "the file dialogs too";
    form.setEnglish(false);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    // A folder without the translation leaves the toolkit's texts English.
    EXPECT_FALSE(ApplyQtTranslations(Lang::Russian, QDir::tempPath() + "/quorvel-no-translations"));
    // The failed load leaves the English texts in place, so nothing earlier is left half-applied.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    // Leaves the global language flag Russian, which is the state the other window tests start
    // from.
    SetLanguageFlag(Lang::Russian);
}

} // namespace
} // namespace quorvel
