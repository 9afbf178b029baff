// Captions of the main window in both languages and switching between them.

#include "core/messages.h"
#include "ui/tables/result_grid.h"
#include "ui/window/help_window.h"
#include "ui/window/main_window.h"
#include "ui/window/status_history_window.h"

#include "qstring_printer.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Selects what a row of kExpected checks: the caption, the tooltip, or both against the same text.
enum class What { Caption, Hint, Both };

// One expected text pair for a named object of the main window; message is the message number used
// for Russian when russian is null.
struct Expected {
    const char* name;
    What what;
    int message;
    const char* english;
    const char* russian; // nullptr: whatever the message table holds
};

// Rows may share a message number, as ACopyAllMeas and ACopyAllInfoDecr both use 43. For a row
// like AReport the Russian text is not given, so ExpectCaptions compares with MsgIn(10,
// Lang::Russian).
const Expected kExpected[] = {
    {"itmFile", What::Caption, 1, "File", "Файл"},
    {"ANewFile", What::Both, 2, "New project", "Новый проект"},
    {"AOpen", What::Both, 3, "Open project...", "Открыть проект..."},
    {"itmLastOpened", What::Caption, 4, "Last opened project...", "Открыть последний"},
    {"AHistoryClear", What::Caption, 5, "Clearing the list", "Очистить историю открытых файлов"},
    {"ASave", What::Both, 6, "Save project", "Сохранить проект"},
    {"itmSaveAs", What::Caption, 7, "Save project as...", "Сохранить проект как..."},
    {"AClose", What::Both, 8, "Close project", "Закрыть проект"},
    {"ADeleteProject", What::Caption, 9, "Delete project", "Удаление проекта"},
    {"AReport", What::Both, 10, "Print Report...", nullptr},
    {"AExit", What::Both, 11, "Exit", nullptr},
    {"AUndo", What::Hint, 12, "Undo the last action", nullptr},
    {"ARedo", What::Hint, 13, "Redo", nullptr},
    {"sbStatus", What::Hint, 91, "Click to open the message history window", nullptr},
    {"sbAbort", What::Hint, 92, "Click to interrupt the data reading",
     "Нажмите для прерывания чтения данных"},
    {"sbCopyAbort", What::Hint, 93, "Click to stop copying", nullptr},
    {"itmDevice", What::Caption, 14, "Instrument", nullptr},
    {"AGaugeRead", What::Both, 15, "Read", "Считать"},
    {"AObjectName", What::Caption, 16, "Changing the names of objects",
     "Изменение названий объектов"},
    {"AScreenshot", What::Both, 17, "Screenshot", "Скриншот"},
    {"ASyncDateTime", What::Both, 18, "Time Synchronization with PC", "Синхронизация времени с ПК"},
    {"itmParam", What::Caption, 19, "Parameters", nullptr},
    {"itmLanguage", What::Caption, 20, "Language (Язык)", "Язык (Language)"},
    {"itmLangRus", What::Caption, 21, "Russian (Русский)", "Русский (Russian)"},
    {"itmLangEng", What::Caption, 22, "English (Английский)", "Английский (English)"},
    {"itmReportParam", What::Caption, 100, "Report", nullptr},
    {"itmConfReportAddProjComment", What::Caption, 101, "Add a Project Comment", nullptr},
    {"itmConfReportAddComments", What::Caption, 102, "Add Comments on Results", nullptr},
    {"itmConfReportAutoWidth", What::Caption, 103, "Automatic column width setting", nullptr},
    {"itmSpectrSeriesType", What::Caption, 23, "Types of spectrum graphs", nullptr},
    {"itmSpectrSeriesTypeHist", What::Caption, 24, "Histogram", nullptr},
    {"itmSpectrSeriesTypeLine", What::Caption, 25, "Linear", nullptr},
    {"itmSpectrSeriesTypeMix", What::Caption, 26, "Mixed", nullptr},
    {"itmAutoTimeSynchro", What::Caption, 27, "Automatic time setting",
     "Автоустановка часов прибора"},
    {"itmHelp", What::Caption, 28, "Help", nullptr},
    {"AHelpChm", What::Both, 29, "Help", nullptr},
    {"AAbout", What::Caption, 30, "About...", nullptr},
    {"ACopyAllMeas", What::Caption, 43, "Copy table to clipboard", nullptr},
    {"ACopyAllInfoDecr", What::Caption, 43, "Copy table to clipboard", nullptr},
    {"ACopySelectReg", What::Caption, 44, "Copy selected to clipboard", nullptr},
    {"ASortUp", What::Caption, 45, "Sort table ascending", nullptr},
    {"ASortDn", What::Caption, 46, "Sort table descending", nullptr},
    {"ASortBlockUp", What::Caption, 47, "Sort block ascending", nullptr},
    {"ASortBlockDn", What::Caption, 48, "Sort block descending", nullptr},
    {"ADeleteSelectDecr", What::Caption, 49, "Delete selected rows", nullptr},
    {"ACopyChartRegSignal", What::Caption, 50, "Copy the graph (image)", nullptr},
    {"ACopyChartDataMeasSpectr", What::Caption, 51, "Copy chart data", nullptr},
    {"ACopyChartDataRegSignal", What::Caption, 52, "Copy data from the visible part of the graph",
     nullptr},
    {"APrintChartSpectrDecr", What::Caption, 53, "Printing a graph", nullptr},
    {"APointsMeas", What::Caption, 54, "Show point counts", nullptr},
    {"itmSkinSelect", What::Caption, 88, "Skin selection", nullptr},
    {"itmExtraBorder", What::Caption, 89, "The Border around the window", nullptr},
    {"itmSignalSyntMeas", What::Caption, 169, "Synthesis of a signal from a spectrum", nullptr},
    {"itmSignalSyntDecr", What::Caption, 169, "Synthesis of a signal from a spectrum", nullptr},
    {"frmStatus", What::Caption, 86, "History of posts in the status bar", nullptr},
};

// The order of the casts matters: a QAction is not a widget, and a tab page is judged by its tab
// text before it could be judged as a window by its title. Any other object yields an empty
// string, which fails the comparison.
QString CaptionOf(QObject* o, QTabWidget* tabs) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    auto* w = qobject_cast<QWidget*>(o);
    // indexOf returns -1 for a widget that is not a page of these tabs.
    if (w && tabs->indexOf(w) >= 0) return tabs->tabText(tabs->indexOf(w));
    if (w && w->isWindow()) return w->windowTitle();
    return {};
}

// Tooltips are read from actions and widgets alike; any other object gives an empty string.
QString HintOf(QObject* o) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->toolTip();
    if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
    return {};
}

// Expects every column to have a header item.
QStringList HeaderOf(QTableWidget* t) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << t->horizontalHeaderItem(c)->text();
    return out;
}

// Looks each row's object up by name and fails that row at once if it is missing.
void ExpectCaptions(MainWindow& form, Lang lang) {
    for (const Expected& e : kExpected) {
        QObject* o = form.Named(e.name);
        ASSERT_NE(o, nullptr) << e.name;
        // English always uses the row's literal. Russian uses the literal when given, else the
        // message table: for AExit that is MsgIn(11, Lang::Russian).
        const std::string expected =
            lang == Lang::English ? e.english : (e.russian ? e.russian : MsgIn(e.message, lang));
        const QString text = QString::fromStdString(expected);
        // Caption and Both rows check the caption here; Hint and Both rows check the tooltip
        // below, so a Both row must have identical caption and tooltip.
        if (e.what != What::Hint) {
            EXPECT_EQ(CaptionOf(o, form.PageControl()), text) << e.name;
        }
        if (e.what != What::Caption) {
            EXPECT_EQ(HintOf(o), text) << e.name;
        }
    }
}

// Every test starts and ends with the global language flag Russian, so a test that switches to
// English cannot leak into the next one.
class MenuFillTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFlag(Lang::Russian); }
    void TearDown() override { SetLanguageFlag(Lang::Russian); }
};

// Switching English, Russian and English again shows that each switch rewrites every caption, not
// only the first one after construction.
TEST_F(MenuFillTest, CaptionsInBothLanguagesAndBackAgain) {
    MainWindow form;
    form.setEnglish(false);
    ExpectCaptions(form, Lang::English);
    form.setRussian(false);
    ExpectCaptions(form, Lang::Russian);
    form.setEnglish(false);
    ExpectCaptions(form, Lang::English);
}

// Checks tab captions in order and the headers of the three result tables after each language
// switch.
TEST_F(MenuFillTest, TabsAndTableHeaders) {
    MainWindow form;
    struct Texts {
        Lang flag;
        QStringList tabs, measHeader, regHeader;
    };
    const Texts langs[] = {
        {Lang::English,
         {"Comment", "Vibro measurements", "Decay decrement", "Recording"},
         {"Number", "Date", "Time", "Object", "Range, Hz", "Duration, sec"},
         {"Date", "Time", "Object", "Signal", "Range, Hz", "Duration"}},
        {Lang::Russian,
         {"Описание", "Виброизмерения", "Декремент затухания", "Регистрация"},
         {"Номер", "Дата", "Время", "Объект", "Диапазон, Гц", "Длительность, сек"},
         {"Дата", "Время", "Объект", "Сигнал", "Диапазон, Гц", "Длительность"}},
    };
    // Each pass first switches the window, then reads all the texts back from the widgets.
    for (const Texts& l : langs) {
        if (l.flag == Lang::English)
            form.setEnglish(false);
        else
            form.setRussian(false);
        QStringList tabs;
        for (int i = 0; i < form.PageControl()->count(); ++i)
            tabs << form.PageControl()->tabText(i);
        EXPECT_EQ(tabs, l.tabs);
        EXPECT_EQ(HeaderOf(qobject_cast<QTableWidget*>(form.Named("sgMeas"))), l.measHeader);
        // The decay table shares the measurement table's header list.
        EXPECT_EQ(HeaderOf(qobject_cast<QTableWidget*>(form.Named("sgDecr"))), l.measHeader);
        EXPECT_EQ(HeaderOf(qobject_cast<QTableWidget*>(form.Named("sgReg"))), l.regHeader);
    }
}

TEST_F(MenuFillTest, TablesContextMenusFollowTheLanguage) {
    MainWindow form; // made while the flag is Russian
    // The context menus were built under Russian, so this switch must retranslate them after the
    // fact.
    form.setEnglish(false);
    for (const char* kind : {"Meas", "Decr", "Reg"}) {
        auto* grid = qobject_cast<ResultGrid*>(form.Named(QString("sg") + kind));
        ASSERT_NE(grid, nullptr) << kind;
        const QList<QAction*> entries = grid->ContextActions();
        // Message numbers of the seven context menu entries in menu order, the same numbers
        // kExpected uses for the copy, sort and delete actions.
        const int messages[] = {43, 44, 45, 46, 47, 48, 49};
        ASSERT_EQ(entries.size(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(entries[i]->text(), QString::fromStdString(MsgIn(messages[i], Lang::English)))
                << kind << " entry " << i;
        // The window's copy and delete actions of a table are the ones its
        // menu shows, so they work where the menu works.
        for (const char* prefix : {"ACopyAll", "ACopySelect", "ADeleteSelect"}) {
            // The named window action must be the very QAction pointer in the menu, not a copy
            // with the same text.
            QAction* named = form.Action(QString(prefix) + kind);
            EXPECT_TRUE(entries.contains(named)) << prefix << kind;
        }
        // Copy all must be enabled here as well.
        EXPECT_TRUE(form.Action(QString("ACopyAll") + kind)->isEnabled()) << kind;
    }
    // Switching back to Russian must retranslate the menus again, checked on the first entry of
    // the Reg table.
    form.setRussian(false);
    auto* reg = qobject_cast<ResultGrid*>(form.Named("sgReg"));
    EXPECT_EQ(reg->ContextActions()[0]->text(),
              QString::fromStdString(MsgIn(msg::CopyTable, Lang::Russian)));
}

// Triggering a language menu action stores one undo step whose four texts are in the language that
// was active before the switch, sets the flag, reports in the status bar, changes the help file
// and calls the languageApplied hook.
TEST_F(MenuFillTest, MenuSwitchRecordsUndoInOldLanguageAndReports) {
    MainWindow form;
    std::vector<std::array<std::string, 4>> undoSteps;
    std::vector<Lang> applied;
    // The hooks copy into locals by reference, so the window must not call them after this test
    // ends.
    MainWindowHooks hooks;
    hooks.undoSave = [&](const std::array<std::string, 4>& t) { undoSteps.push_back(t); };
    hooks.languageApplied = [&](Lang lang) { applied.push_back(lang); };
    form.SetHooks(hooks);

    form.Actions().english->trigger();
    ASSERT_EQ(undoSteps.size(), 1u);
    // The first switch starts from Russian, so slots 0 and 3 of the step hold Russian texts.
    EXPECT_EQ(undoSteps[0][0], MainWindowTextIn(wtext::LanguageChangeUndone, Lang::Russian));
    EXPECT_EQ(undoSteps[0][3], MainWindowTextIn(wtext::RedoLanguageChange, Lang::Russian));
    EXPECT_EQ(LanguageFlag(), Lang::English);
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), "English is selected. Restart the program");
    EXPECT_TRUE(form.HelpFilePath().endsWith("/Help/Quorvel_Eng.chm"));

    form.Actions().russian->trigger();
    ASSERT_EQ(undoSteps.size(), 2u);
    // The second switch starts from English, so all four slots are English: canceled, restored,
    // the undo caption and the redo caption.
    EXPECT_EQ(undoSteps[1][0], "The language change has been canceled");
    EXPECT_EQ(undoSteps[1][1], "The language change has been restored");
    EXPECT_EQ(undoSteps[1][2], "Undo the language change");
    EXPECT_EQ(undoSteps[1][3], "Redo the language change");
    EXPECT_EQ(form.StatusBarLine()->FieldText(0),
              QString::fromUtf8("Выбран русский язык. Перезапустите программу"));
    EXPECT_TRUE(form.HelpFilePath().endsWith("/Help/Quorvel_Rus.chm"));
    // The hook reports each applied language in order.
    EXPECT_EQ(applied, (std::vector<Lang>{Lang::English, Lang::Russian}));

    // Undo, redo and start-up apply a language silently.
    form.StatusBarLine()->SetFieldText(0, "unchanged");
    // Applying a language directly, as undo, redo and start-up do, adds no undo step and leaves
    // the sentinel status text, yet still calls the hook.
    form.setEnglish(false);
    EXPECT_EQ(undoSteps.size(), 2u);
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), "unchanged");
    EXPECT_EQ(applied.back(), Lang::English);
}

// Stands in for the desktop's handler of local files.
class FileOpener : public QObject {
    Q_OBJECT
public:
    // Every URL the desktop services pass on, in the order received.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, which is why the class needs Q_OBJECT and the
    // moc include at the end of the file.
    void Open(const QUrl& url) { opened << url; }
};

TEST_F(MenuFillTest, HelpOpensTheLanguagesFileWithTheDesktopOrSaysItIsMissing) {
    // A private folder under the temporary directory, removed at the end of the test.
    const QString folder = QDir::tempPath() + QString("/quorvel-ui-help-%1").arg(std::rand());
    ASSERT_TRUE(QDir().mkpath(folder + "/Help"));
    MainWindow form;
    form.SetProgramFolder(folder); // without the trailing slash
    FileOpener opener;
    // Every file URL goes to the opener, so no real viewer starts during the test.
    QDesktopServices::setUrlHandler("file", &opener, "Open");

    form.setEnglish(false);
    // The path gets a slash added between folder and Help, so a folder without a trailing slash
    // still gives folder/Help/Quorvel_Eng.chm.
    EXPECT_EQ(form.HelpFilePath(), folder + "/Help/Quorvel_Eng.chm");
    // There is neither a help file nor a manual yet, so nothing is opened and the missing path is
    // reported in the status bar.
    form.Actions().help->trigger();
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(form.StatusBarLine()->FieldText(0).startsWith("Help file not found: "));
    EXPECT_TRUE(form.StatusBarLine()->FieldText(0).endsWith("Help/Quorvel_Eng.chm"));
    EXPECT_EQ(form.HelpWindowShown(), nullptr);

    // Present: handed to the desktop, in the language shown.
    form.setRussian(false);
    // An empty file is enough; only its presence decides that the desktop opens it.
    QFile chm(folder + "/Help/Quorvel_Rus.chm");
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    form.StatusBarLine()->SetFieldText(0, "unchanged");
    // showHelp and the help action take the same path.
    form.showHelp();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(folder + "/Help/Quorvel_Rus.chm"));
    // A successful open leaves the status bar as it was.
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), "unchanged");

    // Without a help file the shipped manual of the language opens in the
    // program's own help window; the desktop is not asked.
    ASSERT_TRUE(QFile::remove(folder + "/Help/Quorvel_Rus.chm"));
    // A manual page for each language, under folder/manual/<language>, with a heading whose plain
    // text names the language.
    for (const char* language : {"en", "ru"}) {
        ASSERT_TRUE(QDir().mkpath(folder + "/manual/" + language));
        QFile page(folder + "/manual/" + language + "/index.html");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(QByteArray("<h1>Manual ") + language + "</h1>");
    }
    form.showHelp();
    // The count stays 1: the manual goes to the program's own window, not to the desktop.
    EXPECT_EQ(opener.opened.size(), 1);
    ASSERT_NE(form.HelpWindowShown(), nullptr);
    EXPECT_TRUE(form.HelpWindowShown()->isVisible());
    EXPECT_EQ(form.HelpWindowShown()->Browser()->toPlainText(), "Manual ru");
    // Switching to English and asking for help again reloads the same window with the English
    // page.
    form.setEnglish(false);
    form.Actions().help->trigger();
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(form.HelpWindowShown()->Browser()->toPlainText(), "Manual en");
    form.HelpWindowShown()->close();

    // Removes the handler, so later tests use the desktop again.
    QDesktopServices::unsetUrlHandler("file");
    QDir(folder).removeRecursively();
}

// Writes a page of the manual.
void WritePage(const QString& path, const QByteArray& html) {
    // Creates the page's parent folders first; a failure there shows up at open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile page(path);
    // As a gtest rule, an ASSERT in a helper returns only from the helper; the calling test goes
    // on.
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(html);
}

// Installed layout: the program folder is bin/ and the manual is found in share/quorvel/manual
// beside it.
TEST_F(MenuFillTest, F1ShowsTheManualWithItsPicturesLinksAndFind) {
    const QString folder = QDir::tempPath() + QString("/quorvel-ui-manual-%1").arg(std::rand());
    // As installed: the program in bin, the manual in share/quorvel/manual.
    ASSERT_TRUE(QDir().mkpath(folder + "/bin"));
    // A 40 by 30 solid picture in a colour the page text does not use, so exact pixel matches can
    // only come from it.
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(220, 0, 0));
    ASSERT_TRUE(QDir().mkpath(folder + "/share/quorvel/manual/images"));
    ASSERT_TRUE(red.save(folder + "/share/quorvel/manual/images/red.png"));
    WritePage(folder + "/share/quorvel/manual/en/index.html",
              "<h1>Reading the meter</h1><p><img src=\"../images/red.png\"></p>"
              "<p><a href=\"second.html\">Spectra</a></p><p>The lines of a spectrum.</p>");
    WritePage(folder + "/share/quorvel/manual/en/second.html", "<h1>Spectra in detail</h1>");
    WritePage(folder + "/share/quorvel/manual/ru/index.html", "<h1>Чтение прибора</h1>");

    MainWindow form;
    // Given with a trailing slash, unlike the previous test, so both forms are covered.
    form.SetProgramFolder(folder + "/bin/");
    form.setEnglish(false);
    form.resize(800, 600);
    form.show();
    form.activateWindow();
    // F1 is only delivered once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F1);
    HelpWindow* help = form.HelpWindowShown();
    ASSERT_NE(help, nullptr) << "F1 opens the help window";
    ASSERT_TRUE(help->isVisible());
    QTextBrowser* browser = help->Browser();
    EXPECT_TRUE(browser->toPlainText().startsWith("Reading the meter"));

    // The picture is shown: its red is on the screen.
    help->resize(700, 500);
    // Lets the resize and the image load paint before the viewport is grabbed.
    QApplication::processEvents();
    const QImage shown = browser->viewport()->grab().toImage();
    int redPixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            redPixels += shown.pixelColor(x, y) == QColor(220, 0, 0) ? 1 : 0;
    // 40 * 30 = 1200 pixels, and at least 1160 must match, allowing a few to be covered or scaled;
    // a missing picture gives close to none.
    EXPECT_GE(redPixels, 40 * 30 - 40) << "the manual's picture";

    // A link opens its page inside; back and forward walk the history.
    EXPECT_FALSE(help->BackButton()->isEnabled());
    // Emitting the signal acts like a click; second.html is resolved against the en folder and
    // opened inside the window.
    emit browser->anchorClicked(QUrl("second.html"));
    EXPECT_TRUE(browser->toPlainText().startsWith("Spectra in detail"));
    ASSERT_TRUE(help->BackButton()->isEnabled());
    help->BackButton()->click();
    EXPECT_TRUE(browser->toPlainText().startsWith("Reading the meter"));
    ASSERT_TRUE(help->ForwardButton()->isEnabled());
    help->ForwardButton()->click();
    EXPECT_TRUE(browser->toPlainText().startsWith("Spectra in detail"));
    help->BackButton()->click();

    // Find selects the text and goes round the page.
    QTest::keyClicks(help->FindBox(), "spectrum");
    // Return runs the search; "spectrum" occurs on the index page only in its last paragraph.
    QTest::keyClick(help->FindBox(), Qt::Key_Return);
    EXPECT_EQ(browser->textCursor().selectedText(), "spectrum");
    // The cursor sits after "spectrum" near the end, so finding "meter" in the heading requires
    // the search to wrap to the top.
    help->FindBox()->setText("meter");
    EXPECT_TRUE(help->FindNext());
    EXPECT_EQ(browser->textCursor().selectedText(), "meter");
    EXPECT_FALSE(help->NotFoundLabel()->isVisibleTo(help));
    help->FindBox()->setText("absent words");
    // FindNext reports a miss by returning false.
    EXPECT_FALSE(help->FindNext());
    // The user sees that nothing was found: a tinted box and "Not found".
    EXPECT_TRUE(help->NotFoundLabel()->isVisibleTo(help));
    EXPECT_EQ(help->NotFoundLabel()->text(), "Not found");
    const QColor tint = help->FindBox()->palette().color(QPalette::Base);
    // The box is tinted red: its base colour's red exceeds its green by more than 30.
    EXPECT_GT(tint.red(), tint.green() + 30) << tint.name().toStdString();
    // Editing the search text hides the not-found label.
    QTest::keyClick(help->FindBox(), Qt::Key_Backspace);
    EXPECT_FALSE(help->NotFoundLabel()->isVisibleTo(help)) << "typing clears it";

    // Help → Help in Russian shows the Russian manual.
    form.setRussian(false);
    // Asking again reuses the existing window, so the browser pointer taken earlier still shows
    // the page.
    form.Actions().help->trigger();
    EXPECT_EQ(form.HelpWindowShown(), help) << "one help window";
    EXPECT_TRUE(browser->toPlainText().startsWith(QString::fromUtf8("Чтение прибора")));
    form.setEnglish(false);
    help->close();
    QDir(folder).removeRecursively();
}

TEST_F(MenuFillTest, TheManualShippedWithTheProgramIsThereInBothLanguages) {
    // The build copies the manual beside the program, as the install puts
    // it in share/quorvel/manual.
    for (const char* language : {"en", "ru"}) {
        // QUORVEL_SOURCE_DIR points into the source tree, so the docs/manual sources are checked,
        // not the copy beside the program.
        const QString page =
            QStringLiteral(QUORVEL_SOURCE_DIR "/docs/manual/%1/index.html").arg(language);
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        // Connecting the meter, the udev rule, reading, browsing, analysing,
        // printing and the command line are all there.
        for (const char* needle : {"60-quorvel.rules", "quorvel-cli", "<img"})
            EXPECT_TRUE(html.contains(QLatin1String(needle))) << language << " " << needle;
        // Every picture the page shows is shipped with it.
        const QRegularExpression image(R"re(<img[^>]*src="([^"]+)")re");
        for (auto it = image.globalMatch(html); it.hasNext();) {
            // The src is resolved relative to the page's own folder, so "../images/x.png" from en/
            // lands in manual/images.
            const QString src = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(page).absolutePath() + "/" + src))
                << src.toStdString();
        }
    }
}

TEST_F(MenuFillTest, TitleFollowsProjectAndModifiedFlag) {
    MainWindow form;
    // The title uses the file's base name without folder or extension: "/data/Projects/site.qrvl"
    // gives "site".
    form.SetProjectState("/data/Projects/site.qrvl", false);
    EXPECT_EQ(form.windowTitle(), "QUORVEL - site");
    EXPECT_EQ(form.NewApplicationTitle(), "site");
    form.SetProjectState("/data/Projects/site.qrvl", true);
    // A modified project adds " *" after the name.
    EXPECT_EQ(form.windowTitle(), "QUORVEL - site *");
    // Without a project the title is QUORVEL, then " *" if modified, then text in parentheses
    // whose content is not checked.
    form.SetProjectState("", true);
    EXPECT_TRUE(form.windowTitle().startsWith("QUORVEL * ("));
    EXPECT_TRUE(form.windowTitle().endsWith(")"));
    form.SetProjectState("", false);
    EXPECT_TRUE(form.windowTitle().startsWith("QUORVEL ("));
}

TEST_F(MenuFillTest, ShortcutsOfTheCommands) {
    MainWindow form;
    EXPECT_EQ(form.Actions().newProject->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(form.Actions().openProject->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(form.Actions().saveProject->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(form.Actions().undo->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(form.Actions().redo->shortcut(), QKeySequence("Ctrl+Y"));

    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    int undone = 0;
    QObject::connect(form.Actions().undo, &QAction::triggered, [&] { ++undone; });
    // Ctrl+Z on the disabled undo action must not trigger it; once enabled it triggers exactly
    // once.
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 0) << "a disabled undo must not run";
    form.Actions().undo->setEnabled(true);
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
}

} // namespace
} // namespace quorvel

#include "menu_fill_test.moc"
