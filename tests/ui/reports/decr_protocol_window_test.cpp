// The decrement protocol window: its texts in both languages, the remembered
// lists behind its buttons, the "..." check before the preview, the
// protocols it hands to the preview, and what closing leaves behind.

#include "../../dsp/decr_protocol_fixture.h"

#include "app/settings_file.h"
#include "core/protocol_texts.h"
#include "ui/reports/decr_protocol_window.h"
#include "ui/reports/report_preview.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::DecrProject;
using testing::DecrResultSpec;

QString P(int p, Lang lang) {
    return QString::fromStdString(ProtocolTextIn(p, lang));
}

class DecrProtocolWindowTest : public ::testing::Test {
protected:
    // Resets the language flag, so a test that switches to Russian does not leave later tests
    // running in Russian.
    void TearDown() override { SetLanguageFlag(Lang::English); }

    DecrProtocolContext Context() {
        DecrProtocolContext c;
        c.settings = &settings;
        c.store = &project.store;
        // Picks only the first result; the range {1, 2} used below yields two protocols, so both
        // ends of the range are included.
        c.rows = {1, 1};
        // The preview callback records each document instead of opening a window, so tests can
        // check what would be printed and whether anything was.
        c.preview = [this](const DecrProtocolDocument& doc, QWidget*) { previews.push_back(doc); };
        return c;
    }

    // Gives every field its own "text N" so that no box keeps the "..." placeholder, which blocks
    // the preview; field 0 is the object address, as the later "text 0" check shows.
    static void Fill(DecrProtocolWindow& w) {
        for (int f = 0; f < kProtocolFieldCount; ++f)
            w.Combo(f)->setEditText(QString("text %1").arg(f));
    }

    DecrProject project;
    SettingsFile settings;
    std::vector<DecrProtocolDocument> previews;
};

TEST_F(DecrProtocolWindowTest, EveryTextInBothLanguages) {
    for (Lang lang : {Lang::English, Lang::Russian}) {
        SetLanguageFlag(lang);
        DecrProtocolWindow w(Context());
        EXPECT_EQ(w.windowTitle(), P(0, lang));
        EXPECT_EQ(w.PreviewButton()->text(), P(1, lang));
        EXPECT_EQ(w.CloseButton()->text(), QString::fromStdString(MsgIn(msg::Close, lang)));
        QStringList groups, labels;
        for (auto* g : w.findChildren<QGroupBox*>())
            groups << g->title();
        for (auto* l : w.findChildren<QLabel*>())
            labels << l->text();
        // findChildren returns the group boxes and labels in creation order, so these lists fix
        // both the texts and their order on the form; P(4) and P(5) appear twice, once for each
        // pair of boxes.
        EXPECT_EQ(groups, (QStringList{P(2, lang), P(3, lang)}));
        EXPECT_EQ(labels, (QStringList{P(6, lang), P(7, lang), P(8, lang), P(9, lang), P(4, lang),
                                       P(5, lang), P(4, lang), P(5, lang)}));
        for (int f = 0; f < kProtocolFieldCount; ++f) {
            EXPECT_EQ(w.SaveButton(f)->toolTip(), P(17, lang));
            EXPECT_EQ(w.EraseButton(f)->toolTip(), P(18, lang));
            EXPECT_EQ(w.Combo(f)->currentText(), "...");
        }
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(w.minimumSize(), w.maximumSize());
        w.reject();
    }
    EXPECT_EQ(P(1, Lang::Russian), "Предпросмотр и печать протокола");
    EXPECT_EQ(P(20, Lang::Russian), "Протокол  измерений  периода и логарифмического декремента\n"
                                    "основного тона собственных колебаний здания (сооружения)");
}

TEST_F(DecrProtocolWindowTest, APlaceholderBlocksThePreviewAndAFullFormShowsIt) {
    // One box left at "..." makes showPreview return false after exactly one prompt (text 19),
    // with no preview and the window still open; once that box is filled, the preview gets the
    // typed fields and the window closes as Accepted.
    DecrProtocolWindow w(Context());
    w.show();
    Fill(w);
    w.Combo(kFieldInitials2)->setEditText("...");
    EXPECT_FALSE(w.showPreview());
    ASSERT_EQ(project.prompt.asked.size(), 1u);
    EXPECT_EQ(project.prompt.asked[0], ProtocolTextIn(19, Lang::English));
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(w.isVisible());

    w.Combo(kFieldInitials2)->setEditText("I. Petrov");
    EXPECT_TRUE(w.showPreview());
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].Fields[kFieldInitials2], "I. Petrov");
    EXPECT_EQ(previews[0].Fields[kFieldObjectAddr], "text 0");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Closing remembered the shown texts.
    EXPECT_EQ(settings.ReadString("frmDecrProtocol", "Initials2"), "I. Petrov");
    EXPECT_EQ(settings.ReadString("frmDecrProtocol", "ObjectAddr1"), "text 0");
}

// Row 1 decays by 0.5 per second (16 lines wide: resolved), row 2 by 0.05
// (under 2 lines: not): before printing the window names the unresolved axes
// and offers their decay decrements; the printed form stays the same.
TEST_F(DecrProtocolWindowTest, UnresolvedDecrementsAreNamedAndTheirDecayOffered) {
    for (float decay : {0.5f, 0.05f}) {
        DecrResultSpec s;
        // The fast decay becomes day 1 and the slow decay becomes day 2, so the dates in the
        // question show which row is named.
        s.day = decay > 0.1f ? 1 : 2;
        s.decay = decay;
        project.Add(s);
    }
    const std::string work = project.base + "numbers/";
    // ComputeDecrProtocol takes a zero-based store index, while the window's rows below are
    // 1-based.
    const DecrProtocolNumbers resolved = ComputeDecrProtocol(project.store, 0, work, {});
    const DecrProtocolNumbers narrow = ComputeDecrProtocol(project.store, 1, work, {});
    EXPECT_TRUE(UnresolvedAxes(resolved).empty());
    EXPECT_EQ(UnresolvedAxes(narrow), (std::vector<int>{0, 1, 2}));

    // With Cancel, nothing is previewed and the window stays open; with No, the spectrum
    // decrements are printed; with Yes, the decay decrements replace them for the unresolved row
    // only.
    for (const PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(static_cast<int>(answer));
        previews.clear();
        project.prompt.asked.clear();
        project.prompt.answers = {answer};
        DecrProtocolContext c = Context();
        c.rows = {1, 2};
        DecrProtocolWindow w(c);
        w.show();
        Fill(w);
        EXPECT_EQ(w.showPreview(), answer != PromptAnswer::Cancel);
        ASSERT_EQ(project.prompt.asked.size(), 1u);
        const std::string& q = project.prompt.asked[0];
        for (const char* axis :
             {"along the major axis", "along the minor axis", "along the vertical axis"})
            EXPECT_NE(q.find("02.05.2023, 14:03:09, " + std::string(axis)), std::string::npos) << q;
        // The resolved day 1 row must not be named, even though it is printed.
        EXPECT_EQ(q.find("01.05.2023"), std::string::npos) << q; // resolved: not named
        EXPECT_NE(q.find(ProtocolDecrementText(narrow.DecayDecrement[0], narrow.Period[0])),
                  std::string::npos);
        if (answer == PromptAnswer::Cancel) {
            EXPECT_TRUE(previews.empty());
            EXPECT_TRUE(w.isVisible());
            w.reject();
            continue;
        }
        ASSERT_EQ(previews.size(), 1u);
        ASSERT_EQ(previews[0].Count, 2);
        const ProtocolValues first = previews[0].Values(0), second = previews[0].Values(1);
        // The resolved row keeps its spectrum decrement and the unresolved row keeps its period
        // whatever the answer, so only the unresolved row's decrement depends on the answer.
        EXPECT_EQ(first.Decrement, ProtocolValueTexts(resolved).Decrement);
        EXPECT_EQ(second.Period, ProtocolValueTexts(narrow).Period);
        for (int a = 0; a < 3; ++a) {
            const std::string decayText = ProtocolDecrementText(narrow.DecayDecrement[a], 1.0f);
            const std::string spectrumText = ProtocolValueTexts(narrow).Decrement[a];
            EXPECT_NE(decayText, spectrumText);
            EXPECT_EQ(second.Decrement[a], answer == PromptAnswer::Yes ? decayText : spectrumText);
        }
    }
    // Decay decrements of the narrow peaks: the true 0.05 / f.
    const DecrResultSpec defaults;
    // The tolerance is 3% of the true value; for example, if an axis frequency were 2, then 0.025
    // ± 0.00075 would be accepted.
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(narrow.DecayDecrement[a], 0.05f / defaults.frequency[a],
                    0.03f * 0.05f / defaults.frequency[a]);

    // The same question in Russian.
    SetLanguageFlag(Lang::Russian);
    // The question is built only from unresolved rows, so a list holding only the resolved row
    // yields an empty string, and no prompt is needed.
    const std::string ru = UnresolvedProtocolQuestion({resolved, narrow}, Lang::Russian);
    EXPECT_NE(ru.find("вдоль малой оси"), std::string::npos) << ru;
    EXPECT_NE(ru.find("Напечатать для этих осей декремент по затуханию"), std::string::npos);
    EXPECT_TRUE(UnresolvedProtocolQuestion({resolved}, Lang::English).empty());
}

TEST_F(DecrProtocolWindowTest, SaveAndEraseButtonsKeepTheListsAndClosingWritesThem) {
    {
        DecrProtocolWindow w(Context());
        QComboBox* firm = w.Combo(kFieldFirmName);
        firm->setEditText("Survey Ltd");
        // Saving the same text twice keeps a single entry, so the list holds no duplicates.
        w.SaveButton(kFieldFirmName)->click();
        w.SaveButton(kFieldFirmName)->click();
        EXPECT_EQ(firm->count(), 1);
        QComboBox* post1 = w.Combo(kFieldPost1);
        post1->setEditText("Engineer");
        w.SaveButton(kFieldPost1)->click();
        // The last remaining entry erased: an empty box.
        QComboBox* customer = w.Combo(kFieldCustomer);
        customer->setEditText("City hall");
        w.SaveButton(kFieldCustomer)->click();
        customer->setCurrentIndex(0);
        // Erasing the only entry leaves the box empty with no text, not even the placeholder.
        w.EraseButton(kFieldCustomer)->click();
        EXPECT_EQ(customer->count(), 0);
        EXPECT_EQ(customer->currentText(), "");
        w.reject();
    }
    // Closing writes only the stored list entries: FirmName1 but no FirmName2 for the repeated
    // save, and no Customer key because that list was erased.
    EXPECT_EQ(settings.ReadString("frmDecrProtocol", "FirmName1"), "Survey Ltd");
    EXPECT_FALSE(settings.Contains("frmDecrProtocol", "FirmName2"));
    EXPECT_FALSE(settings.Contains("frmDecrProtocol", "Customer1"));
    EXPECT_EQ(settings.ReadString("frmDecrProtocol", "Post1"), "Engineer");

    // Opening again: one post entry fills box 1, box 2 shows "...".
    DecrProtocolWindow again(Context());
    EXPECT_EQ(again.Combo(kFieldPost1)->currentText(), "Engineer");
    EXPECT_EQ(again.Combo(kFieldPost2)->currentText(), "...");
    EXPECT_EQ(again.Combo(kFieldPost2)->count(), 1);
    EXPECT_EQ(again.Combo(kFieldFirmName)->currentText(), "Survey Ltd");
    again.Combo(kFieldPost2)->setEditText("Chief");
    again.reject();
    // Text typed into a box and not saved is still written when the window is closed.
    EXPECT_EQ(settings.ReadString("frmDecrProtocol", "Post2"), "Chief");
}

// Boxes left at the placeholder are never stored, so the section is not created at all.
TEST_F(DecrProtocolWindowTest, ClosingWithEveryBoxAtThePlaceholderWritesNoKeys) {
    {
        DecrProtocolWindow w(Context());
        w.reject();
    }
    EXPECT_EQ(settings.Text().find("frmDecrProtocol"), std::string::npos) << settings.Text();
}

TEST_F(DecrProtocolWindowTest, ComputedProtocolsFollowTheSelectedRows) {
    for (int day = 1; day <= 5; ++day) {
        DecrResultSpec s;
        s.day = day;
        // The day 4 result gets a different mask, and the assertions below show that its second
        // period is printed as "-".
        s.mask = day == 4 ? 0b0101 : 0b0111;
        project.Add(s);
    }
    DecrProtocolContext c = Context();
    c.rows = ProtocolRangeOfSelection(3, 5);
    DecrProtocolWindow w(c);
    // The work folder exists while the window is open and is removed when the window is rejected.
    const std::string work = w.WorkFolder();
    EXPECT_TRUE(fs::is_directory(work));
    // Rows 3 to 5 give three protocols in date order, and the day 4 row is at index 1.
    const DecrProtocolDocument doc = w.Document();
    ASSERT_EQ(doc.Count, 3);
    for (int r = 0; r < 3; ++r) {
        const ProtocolValues v = doc.Values(r);
        EXPECT_EQ(v.MeasDateTime, "0" + std::to_string(3 + r) + ".05.2023, 14:03:09");
        EXPECT_EQ(v.Period[1] == "-", r == 1) << r;
        // The report variable PeriodX reads the first axis period of the given values.
        EXPECT_EQ(w.frxReportProtocolGetValue("PeriodX", v), v.Period[0]);
    }
    EXPECT_EQ(w.frxReportProtocolGetValue("ProtocolTitle", {}), ProtocolTextIn(20, Lang::English));
    EXPECT_EQ(w.frxReportProtocolGetValue("PeriodZTitle", {}), ProtocolTextIn(13, Lang::English));
    // Fixed texts are looked up by name, and an empty box reports the placeholder. A name that is
    // not recognised is returned unchanged.
    EXPECT_EQ(w.frxReportProtocolGetValue("Post1", {}), "...");
    EXPECT_EQ(w.frxReportProtocolGetValue("Something", {}), "Something");
    w.reject();
    EXPECT_FALSE(fs::exists(work));
}

TEST_F(DecrProtocolWindowTest, ThePreviewShowsOnePagePerSelectedRow) {
    for (int day = 1; day <= 3; ++day) {
        DecrResultSpec s;
        s.day = day;
        project.Add(s);
    }
    DecrProtocolContext c = Context();
    // With no callback, showPreview opens the program's own modal ReportPreview, which the
    // single-shot timer inspects and closes once its event loop runs.
    c.preview = nullptr; // the program's own preview
    c.rows = ProtocolRangeOfSelection(2, 3);
    DecrProtocolWindow w(c);
    w.show();
    Fill(w);
    int pages = -1;
    QString exportName;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        // If no preview is active, pages stays -1 and the page-count check fails.
        if (!preview) return;
        preview->FinishLayout();
        pages = preview->Pages().TotalPages();
        exportName = preview->DefaultExportName(report::ExportFormat::Pdf);
        preview->reject();
    });
    EXPECT_TRUE(w.showPreview());
    // Rows 2 to 3 give two protocols, and each one fills one page.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(exportName, "Survey.pdf"); // named after the project
    EXPECT_FALSE(w.isVisible());
}

TEST_F(DecrProtocolWindowTest, GivenValuesArePrintedUnchangedOnOnePage) {
    const ProtocolValues given = GivenProtocolValues(
        "17.05.2023, 14:03:09", {"0.6667", "-", "0.3333"}, {"0.031 416", "-", "0.015 708"});
    DecrProtocolContext c = Context();
    // Given values replace the computed ones, so the rows range is ignored and exactly one
    // protocol is printed.
    c.rows = {2, 4}; // the main window's selection plays no part
    DecrProtocolWindow w(c, &given);
    Fill(w);
    ASSERT_TRUE(w.showPreview());
    ASSERT_EQ(previews.size(), 1u);
    ASSERT_EQ(previews[0].Count, 1);
    const ProtocolValues v = previews[0].Values(0);
    EXPECT_EQ(v.MeasDateTime, "17.05.2023, 14:03:09");
    EXPECT_EQ(v.Period, given.Period);
    EXPECT_EQ(v.Decrement, given.Decrement);
}

} // namespace
} // namespace quorvel
