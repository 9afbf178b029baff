// Layout: bands flowing over pages, the repeated header, the footer at the
// bottom margin, page numbers, stretching and the record source callbacks.

#include "report/report_layout.h"
#include "report/text_measure.h"
#include "table_report_fixture.h"

#include <QFontMetricsF>

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quorvel::report {
namespace {

using testing::PageTexts;
using testing::TableReport;

TEST(ReportLayout, LongTableBreaksWithRepeatedHeaderAndPageNumbers) {
    TableReport fx(120);
    const PreparedReport r = PrepareReport(fx.Rep);
    // A4 at 96 per inch is 1122.5 units tall; 10 mm margins, a 20-unit footer:
    // page 1 holds the title, the header and 48 rows, later pages 50 rows.
    ASSERT_EQ(r.TotalPages(), 3);
    EXPECT_TRUE(r.Finished);
    const int expectedRows[] = {48, 50, 22};
    int nextRow = 1;
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = PageTexts(r, p);
        EXPECT_EQ(texts.count(QStringLiteral("Name")), 1) << "page " << p + 1;
        EXPECT_EQ(texts.count(QStringLiteral("Table title")), p == 0 ? 1 : 0);
        EXPECT_EQ(texts.back(), QStringLiteral("%1 / 3").arg(p + 1));
        const int rows = static_cast<int>(texts.filter(QRegularExpression("^row \\d+$")).size());
        EXPECT_EQ(rows, expectedRows[p]) << "page " << p + 1;
        for (const QString& t : texts.filter(QRegularExpression("^row \\d+$")))
            EXPECT_EQ(t, QStringLiteral("row %1").arg(nextRow++));

        // The footer sits on the bottom margin; no data reaches into it.
        const PreparedPage& page = r.Pages[p];
        const PreparedText& footer = page.Texts.back();
        EXPECT_NEAR(footer.Rect.bottom(), page.SizeUnits.height() - MmToUnits(10), 1e-6);
        for (const PreparedText& t : page.Texts) {
            if (t.Band == BandKind::MasterData) {
                EXPECT_LE(t.Rect.bottom(), footer.Rect.top() + 1e-6);
            }
        }
        // The header is the first thing under the top margin on later pages.
        if (p > 0) {
            EXPECT_NEAR(page.Texts.front().Rect.top(), MmToUnits(10), 1e-6);
        }
    }
    EXPECT_EQ(nextRow, 121);
}

TEST(ReportLayout, StretchedCellGrowsItsBandAndTheOtherStretchingCells) {
    TableReport fx(3);
    fx.Right[1] = QString("a long value that wraps ").repeated(8).trimmed();
    const PreparedReport r = PrepareReport(fx.Rep);
    ASSERT_EQ(r.TotalPages(), 1);
    const auto find = [&](const QString& s) -> const PreparedText& {
        for (const PreparedText& t : r.Pages[0].Texts)
            if (t.Lines.join(' ') == s) return t;
        ADD_FAILURE() << s.toStdString();
        return r.Pages[0].Texts.front();
    };
    const PreparedText& longCell = find(fx.Right[1]);
    EXPECT_GT(longCell.Lines.size(), 3);
    EXPECT_GT(longCell.Rect.height(), 20 * 3);
    // Its neighbour takes the same height and the next row starts below both.
    const PreparedText& neighbour = find(QStringLiteral("row 2"));
    EXPECT_DOUBLE_EQ(neighbour.Rect.height(), longCell.Rect.height());
    EXPECT_DOUBLE_EQ(neighbour.Rect.top(), longCell.Rect.top());
    EXPECT_DOUBLE_EQ(find(QStringLiteral("row 3")).Rect.top(), longCell.Rect.bottom());
    EXPECT_DOUBLE_EQ(find(QStringLiteral("row 1")).Rect.height(), 20);
}

TEST(ReportLayout, ActualHeightGrowsOnlyItselfAndFixedTextsKeepTheirHeight) {
    Report rep;
    RecordSource src;
    src.RecordCount = 1;
    Page& page = rep.AddPage();
    Band& data = page.AddBand(BandKind::MasterData, 20, true);
    data.Source = &src;
    TextObject grow;
    grow.Width = 60;
    grow.Height = 10;
    grow.WordWrap = true;
    grow.Stretch = StretchMode::ActualHeight;
    grow.Text = QStringLiteral("one two three four five six seven eight");
    TextObject fixed = grow;
    fixed.Left = 100;
    fixed.Stretch = StretchMode::None;
    data.AddText(grow);
    data.AddText(fixed);
    const PreparedReport r = PrepareReport(rep);
    ASSERT_EQ(r.Pages[0].Texts.size(), 2u);
    EXPECT_GT(r.Pages[0].Texts[0].Rect.height(), 20);
    EXPECT_DOUBLE_EQ(r.Pages[0].Texts[1].Rect.height(), 10);
}

TEST(ReportLayout, BandAskingForNewPagesPutsEachRecordOnItsOwnPage) {
    TableReport fx(3);
    fx.Rep.Pages[0].Bands[2].StartNewPage = true;
    const PreparedReport r = PrepareReport(fx.Rep);
    ASSERT_EQ(r.TotalPages(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(PageTexts(r, p).contains(QStringLiteral("row %1").arg(p + 1)));
        EXPECT_EQ(PageTexts(r, p).filter(QStringLiteral("row ")).size(), 1);
    }
}

TEST(ReportLayout, RecordSourceCallbacksDecideTheRecords) {
    struct Case {
        int count;    // RecordCount set by First, -1 none
        int stopAt;   // CheckEOF ends at this RecNo, -1 no callback
        int expected; // rows printed
    } cases[] = {{5, -1, 5}, {5, 2, 2}, {-1, 4, 4}, {-1, -1, 0}, {0, -1, 0}};
    for (const Case& c : cases) {
        TableReport fx(6);
        int firstCalls = 0;
        fx.Source.First = [&](RecordSource& s) {
            ++firstCalls;
            s.RecordCount = c.count;
        };
        if (c.stopAt >= 0)
            fx.Source.CheckEOF = [&](RecordSource& s, bool& eof) {
                eof = eof || s.RecNo >= c.stopAt;
            };
        const PreparedReport r = PrepareReport(fx.Rep);
        EXPECT_EQ(firstCalls, 1);
        EXPECT_EQ(PageTexts(r, 0).filter(QRegularExpression("^row \\d+$")).size(), c.expected)
            << "count " << c.count << " stop " << c.stopAt;
    }
}

TEST(ReportLayout, SessionShowsTheFirstPageBeforeTheRestIsLaidOut) {
    TableReport fx(500);
    LayoutSession session(fx.Rep);
    EXPECT_TRUE(session.Step());
    EXPECT_FALSE(session.Finished());
    EXPECT_EQ(session.Result().TotalPages(), 1);
    EXPECT_TRUE(PageTexts(session.Result(), 0).contains(QStringLiteral("row 1")));
    while (session.Step()) {
    }
    EXPECT_TRUE(session.Finished());
    EXPECT_EQ(session.Result().TotalPages(), 11);
}

// Words wrap between words; a word is cut only when it alone is wider than
// the box, and then every piece fills the box as far as it can.
TEST(ReportTextBreaking, BreaksBetweenWordsAndInsideOnlyTooWideWords) {
    FontSpec font;
    const QFontMetricsF metrics(FontForDevice(font, 96.0));
    const auto boxFor = [&](const QString& text) {
        return metrics.horizontalAdvance(text) + 2 * kTextGapX + 0.5;
    };
    struct Case {
        QString text;
        QString fitting; // the box is just wide enough for this
        QStringList expected;
    } cases[] = {
        {"Velocity", "Velocity", {"Velocity"}},
        {QStringLiteral("Виброскорость"),
         QStringLiteral("Виброскорость"),
         {QStringLiteral("Виброскорость")}},
        {"Seismic signal", "Seismic", {"Seismic", "signal"}},
        {"Vibration velocity, mm/s", "Vibration", {"Vibration", "velocity,", "mm/s"}},
        {QStringLiteral("Виброскорость мм/с"),
         QStringLiteral("Виброскорость"),
         {QStringLiteral("Виброскорость"), QStringLiteral("мм/с")}},
    };
    for (const Case& c : cases) {
        const QStringList lines = BreakLines(c.text, font, boxFor(c.fitting), true);
        EXPECT_EQ(lines, c.expected) << c.text.toStdString();
    }
    // A word that fits the column but not inside its gaps stays whole (the
    // Signal column of a registration report with comments).
    for (const QString& word : {QStringLiteral("Velocity"), QStringLiteral("Виброскорость")}) {
        const double width = metrics.horizontalAdvance(word) + kTextGapX;
        EXPECT_EQ(BreakLines(word, font, width, true), QStringList{word}) << word.toStdString();
        EXPECT_EQ(BreakLines(word + " 4", font, width, true), (QStringList{word, "4"}));
    }
    // Column widths of a printed registration table, from narrow to wide: a
    // word is cut only where it does not fit.
    for (double width = 20; width < 140; width += 0.25) {
        for (const QString& word : {QStringLiteral("Velocity"), QStringLiteral("Виброскорость"),
                                    QStringLiteral("Acceleration")}) {
            const QStringList lines = BreakLines(word, font, width, true);
            const bool fits = metrics.horizontalAdvance(word) <= width;
            if (fits) {
                EXPECT_EQ(lines, QStringList{word}) << word.toStdString() << " in " << width;
            }
            EXPECT_EQ(lines.join(QString()), word) << width;
        }
    }
}

TEST(ReportVariables, ResolvesKnownNamesAndLeavesTheRest) {
    const ValueCallback values = [](const QString& n) -> std::optional<QString> {
        if (n == QLatin1String("0")) return QStringLiteral("zero");
        return std::nullopt;
    };
    EXPECT_EQ(ResolveVariables("[0]-[Ci]", values, 0), QStringLiteral("zero-[Ci]"));
    EXPECT_EQ(ResolveVariables("[Page#] / [TotalPages#]", values, 4),
              QStringLiteral("4 / [TotalPages#]"));
    EXPECT_EQ(ResolveVariables("a [b", values, 1), QStringLiteral("a [b"));
}

} // namespace
} // namespace quorvel::report
