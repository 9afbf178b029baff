// The results report: row range, column widths, the title band, the lines
// with their comments, page numbers, and the PDF read back in both languages.

#include "report/report_export.h"
#include "report/results_report.h"
#include "report/text_measure.h"
#include "table_report_fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::report {
namespace {

using testing::PageTexts;

// A Meas table of `rows` results; cell (r, c) shows "r.c", result i's comment
// is "comment i+1".
ResultsTable MeasTable(int rows) {
    // GridRowCount counts a heading row plus the data rows, with at least one data row. For rows =
    // 0 it is 2, and CellText(1, c) is empty.
    ResultsTable t;
    t.Titles = {"No", "Date", "Time", "Object", "Range, Hz", "Duration, sec"};
    t.ColumnWidths = {60, 70, 60, 90, 70, 80};
    t.GridRowCount = std::max(rows, 1) + 1;
    // Cells past `rows` are empty strings. Cell (5, 3) reads "5.3".
    t.CellText = [rows](int r, int c) {
        return r <= rows ? QStringLiteral("%1.%2").arg(r).arg(c) : QString();
    };
    // Comments are indexed from 0 by result, so grid row 5 shows CommentText(4), "comment 5".
    t.CommentText = [](int i) { return QStringLiteral("comment %1").arg(i + 1); };
    return t;
}

ResultsReportOptions Options(Lang lang, bool comments, bool projectComment) {
    ResultsReportOptions o;
    o.Lang = lang;
    o.AddComments = comments;
    o.AddProjectComment = projectComment;
    // The brackets look like a report variable; the title test expects them printed exactly as
    // typed.
    o.ProjectComment = QStringLiteral("Bridge [north] pier");
    // Given this time, the English title shows "2023.05.17, 9:05" and the Russian one "17.05.2023,
    // 9:05".
    o.Created = QDateTime(QDate(2023, 5, 17), QTime(9, 5));
    return o;
}

// Texts of the data band lines, one list of cells per printed line.
std::vector<QStringList> DataLines(const PreparedReport& r) {
    // A new line starts whenever a data text's top differs from the previous one. This relies on
    // each printed line's cells coming one after another with the same top.
    std::vector<QStringList> lines;
    for (const PreparedPage& p : r.Pages) {
        // Starting at -1 makes the first data text on each page open a line.
        double top = -1;
        for (const PreparedText& t : p.Texts) {
            if (t.Band != BandKind::MasterData) continue;
            if (t.Rect.top() != top) lines.emplace_back();
            top = t.Rect.top();
            lines.back() << t.DisplayText(r.TotalPages());
        }
    }
    return lines;
}

// 12 grid rows are a heading plus 11 results.
TEST(ResultsReportRows, SingleRowPrintsTheWholeTableWithoutAsking) {
    struct Case {
        int top, bottom;
        bool answer;
        bool asked;
        int first, count;
    } cases[] = {
        {3, 3, true, false, 1, 11}, // one row: whole table
        {5, 9, true, true, 5, 5},   // "Yes": the block
        {5, 9, false, true, 1, 11}, // "No": whole table
        {1, 11, true, true, 1, 11},
    };
    // When the selection is a single row, the whole table (1 to 11) is printed without asking.
    // Otherwise the callback is asked; "Yes" keeps the block, for example 5..9 becomes first 5
    // with count 5, and "No" gives the whole table.
    for (const Case& c : cases) {
        bool asked = false;
        const RowRange r = ChooseRowRange(12, c.top, c.bottom, [&] {
            asked = true;
            return c.answer;
        });
        EXPECT_EQ(asked, c.asked) << c.top << ".." << c.bottom;
        EXPECT_EQ(r.FirstRow, c.first);
        EXPECT_EQ(r.RowCount, c.count);
    }
}

TEST(ResultsReportColumns, WidthsFollowTheTableAndScaleToThePage) {
    const std::array<int, 6> table = {60, 70, 60, 90, 70, 80};
    const double a4 = MmToUnits(210); // 793.7 units: f = 693
    // With the comment column: 430 div 3 = 143, sum 573.
    std::vector<int> expected;
    // 60 + 70 + 60 + 90 + 70 + 80 = 430, and the comment column gets 430 / 3 = 143, for a sum of
    // 573. Each width is scaled by integer division: 143 × 693 / 573 = 172.9, truncated to 172.
    for (int w : {60, 70, 60, 90, 70, 80, 143})
        expected.push_back(w * 693 / 573);
    EXPECT_EQ(ReportColumnWidths(table, false, true, a4), expected);
    EXPECT_EQ(expected[6], 172);

    // A column narrower than 20 prints as if it were 20.
    const std::array<int, 6> narrow = {5, 70, 60, 90, 70, 80};
    const std::array<int, 6> twenty = {20, 70, 60, 90, 70, 80};
    EXPECT_EQ(ReportColumnWidths(narrow, false, false, a4),
              ReportColumnWidths(twenty, false, false, a4));
    // Raising 5 to 20 makes the sum 390, so the first column is 20 × 693 / 390 = 35.5, truncated
    // to 35.
    EXPECT_EQ(ReportColumnWidths(narrow, false, false, a4)[0], 20 * 693 / 390);

    // Automatic width: the fixed relative widths, 60 for the comments.
    std::vector<int> autoExpected;
    // 24 + 18 + 15 + 15 + 15 + 30 + 60 = 177; the table's own widths are ignored.
    for (int w : {24, 18, 15, 15, 15, 30, 60})
        autoExpected.push_back(w * 693 / 177);
    EXPECT_EQ(ReportColumnWidths(narrow, true, true, a4), autoExpected);
}

TEST(ResultsReportLayout, SelectedBlockPrintsItsLinesWithTheirOwnComments) {
    // RowRange{5, 5} means first row 5 and five rows, so rows 5 to 9 are printed.
    ResultsReport rep(MeasTable(11), Options(Lang::English, true, false), RowRange{5, 5});
    const PreparedReport r = PrepareReport(rep.Model());
    const std::vector<QStringList> lines = DataLines(r);
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const int row = 5 + i;
        const QStringList expected = {QString("%1.0").arg(row),      QString("%1.1").arg(row),
                                      QString("%1.2").arg(row),      QString("%1.3").arg(row),
                                      QString("%1.4").arg(row),      QString("%1.5").arg(row),
                                      QString("comment %1").arg(row)};
        EXPECT_EQ(lines[i], expected);
    }
    // The header carries the table's titles and "Comment"; cells sit side by side.
    QStringList header;
    // The header starts 20 mm from the paper's left edge. Each cell must begin where the previous
    // one ends, so the seven widths leave no gap.
    double left = MmToUnits(20);
    for (const PreparedText& t : r.Pages[0].Texts)
        if (t.Band == BandKind::PageHeader) {
            header << t.DisplayText(1);
            EXPECT_DOUBLE_EQ(t.Rect.left(), left);
            left += t.Rect.width();
        }
    EXPECT_EQ(header.back(), QStringLiteral("Comment"));
    EXPECT_EQ(header.size(), 7);
}

TEST(ResultsReportLayout, EmptyTablePrintsOneEmptyLine) {
    // With no results the grid still has one empty data row, and with comments off it prints six
    // empty cells on one line.
    ResultsReport rep(MeasTable(0), Options(Lang::English, false, true), RowRange{1, 1});
    const PreparedReport r = PrepareReport(rep.Model());
    const std::vector<QStringList> lines = DataLines(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QStringList(6, QString()));
    EXPECT_EQ(r.TotalPages(), 1);
}

TEST(ResultsReportLayout, TitleShowsTheProjectCommentOnlyWhenAsked) {
    for (bool withComment : {false, true}) {
        ResultsReport rep(MeasTable(2), Options(Lang::English, false, withComment), RowRange{1, 2});
        const PreparedReport r = PrepareReport(rep.Model());
        QStringList title;
        for (const PreparedText& t : r.Pages[0].Texts)
            if (t.Band == BandKind::ReportTitle) title << t.DisplayText(1);
        QStringList expected = {"QUORVEL. Vibration measurements",
                                "(report created on 2023.05.17, 9:05)"};
        // The project comment goes on a line of its own, inside the second title text.
        if (withComment) expected[1] += "\nBridge [north] pier";
        EXPECT_EQ(title, expected);
    }
}

TEST(ResultsReportLayout, LongReportRepeatsTheHeaderAndNumbersThePages) {
    // The titles are the table's own, so the header reads "No" in Russian as well.
    ResultsReport rep(MeasTable(150), Options(Lang::Russian, false, false), RowRange{1, 150});
    const PreparedReport r = PrepareReport(rep.Model());
    ASSERT_GE(r.TotalPages(), 3);
    int printed = 0;
    for (int p = 0; p < r.TotalPages(); ++p) {
        int headers = 0;
        for (const PreparedText& t : r.Pages[p].Texts) {
            headers += t.Band == BandKind::PageHeader && t.DisplayText(1) == "No";
            // Counting first-column cells, which end in ".0", proves that all 150 rows are printed
            // exactly once across the pages.
            printed += t.Band == BandKind::MasterData && t.DisplayText(1).endsWith(".0");
        }
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(r.Pages[p].Texts.back().DisplayText(r.TotalPages()),
                  QStringLiteral("%1 / %2").arg(p + 1).arg(r.TotalPages()));
    }
    EXPECT_EQ(printed, 150);
}

// If the write fails, the error text is returned, so the contains() checks fail and show it.
QString PdfText(const PreparedReport& r) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QString error;
    if (!WritePdf(r, path, &error)) return error;
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ResultsReportPdf, ReadsBackInBothLanguages) {
    struct Case {
        ResultKind kind;
        Lang lang;
        QStringList expected;
    } cases[] = {
        {ResultKind::Meas,
         Lang::Russian,
         {"QUORVEL. Виброизмерения", "(отчет создан 17.05.2023, 9:05)", "Комментарий", "comment 3",
          "1 / 1", "Bridge [north] pier"}},
        {ResultKind::Reg,
         Lang::English,
         {"QUORVEL. Vibration Recorder", "(report created on 2023.05.17, 9:05)", "Comment", "3.5",
          "1 / 1"}},
    };
    for (const Case& c : cases) {
        // Only the Russian case adds the project comment, which is why only its expected texts
        // include "Bridge [north] pier".
        ResultsReportOptions o = Options(c.lang, true, c.lang == Lang::Russian);
        o.Kind = c.kind;
        ResultsReport rep(MeasTable(3), o, RowRange{1, 3});
        const QString text = PdfText(PrepareReport(rep.Model()));
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << " in\n" << text.toStdString();
    }
}

QStringList CommentLines(const QString& what, int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 line %2 typed").arg(what).arg(i, 2, 10, QChar('0'));
    return lines;
}

// What a reader finds on page `page` (1-based) of the PDF.
QString PdfPageText(const QString& pdf, int page) {
    QProcess p;
    // -f and -l both set to `page` limit the output to that single page.
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", "-f", QString::number(page), "-l",
                          QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every text of every page lies on the paper above the footer, and its box
// is tall enough for its lines, so no renderer clips a line away.
void ExpectEveryTextOnThePaperAboveTheFooter(const PreparedReport& r) {
    // For each page, the footer must be the last text and show "p / N". Every text must start
    // below the 10 mm top margin and end above the footer, and its box must be at least TextHeight
    // of its line count.
    for (int p = 0; p < r.TotalPages(); ++p) {
        const PreparedPage& page = r.Pages[p];
        const PreparedText& footer = page.Texts.back();
        ASSERT_EQ(footer.Band, BandKind::PageFooter);
        EXPECT_EQ(footer.DisplayText(r.TotalPages()),
                  QStringLiteral("%1 / %2").arg(p + 1).arg(r.TotalPages()));
        for (const PreparedText& t : page.Texts) {
            const QString what = QStringLiteral("page %1: ").arg(p + 1) + t.Lines.value(0);
            EXPECT_GE(t.Rect.top(), MmToUnits(10) - 1e-6) << what.toStdString();
            if (&t != &footer) {
                EXPECT_LE(t.Rect.bottom(), footer.Rect.top() + 1e-6) << what.toStdString();
            }
            if (!t.Lines.isEmpty()) {
                EXPECT_LE(TextHeight(t.Font, static_cast<int>(t.Lines.size())),
                          t.Rect.height() + 1e-6)
                    << what.toStdString();
            }
        }
    }
}

// A result whose comment is longer than a page: its row starts with its
// cells, the comment runs on over the next pages, the footers stay clear,
// and every line reaches every format.
TEST(ResultsReportLayout, ARowTallerThanAPageRunsOnOverThePages) {
    ResultsTable table = MeasTable(3);
    const QStringList typed = CommentLines("comment", 80);
    // Only result index 1 (grid row 2) gets the 80-line comment; the others keep "comment i+1".
    table.CommentText = [&typed](int i) {
        return i == 1 ? typed.join('\n') : QStringLiteral("comment %1").arg(i + 1);
    };
    ResultsReport rep(table, Options(Lang::English, true, false), RowRange{1, 3});
    const PreparedReport r = PrepareReport(rep.Model());
    ASSERT_GE(r.TotalPages(), 2);
    ExpectEveryTextOnThePaperAboveTheFooter(r);

    // Number, Date and Time of row 2 stand on the page where its comment
    // begins, inside the page's body.
    int firstPage = -1;
    // The page holding the first typed line is where row 2 begins, and its first three cells must
    // be on that same page.
    for (int p = 0; p < r.TotalPages() && firstPage < 0; ++p)
        for (const PreparedText& t : r.Pages[p].Texts)
            if (t.Lines.contains(typed.first())) firstPage = p;
    ASSERT_GE(firstPage, 0);
    for (const QString cell : {"2.0", "2.1", "2.2"}) {
        bool found = false;
        for (const PreparedText& t : r.Pages[firstPage].Texts)
            found = found || t.DisplayText(r.TotalPages()) == cell;
        EXPECT_TRUE(found) << cell.toStdString();
    }
    // Row 3 follows the end of the comment.
    EXPECT_TRUE(PageTexts(r, r.TotalPages() - 1).contains(QStringLiteral("3.0")));

    QTemporaryDir dir;
    QString error;
    const QString pdf = dir.filePath("long.pdf");
    ASSERT_TRUE(WritePdf(r, pdf, &error)) << error.toStdString();
    QString all;
    // pdftotext is run page by page, so every footer can be checked as the last line of its own
    // page.
    for (int p = 1; p <= r.TotalPages(); ++p) {
        const QString text = PdfPageText(pdf, p);
        // The footer is read whole, as the last line of its page.
        EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("%1 / %2").arg(p).arg(r.TotalPages())))
            << text.toStdString();
        all += text;
    }
    EXPECT_TRUE(PdfPageText(pdf, firstPage + 1).contains("2.0"));
    const QString txt = PlainText(r);
    const QString html = QString::fromUtf8(HtmlDocument(r));
    // Each typed line appearing exactly once in the PDF, the plain text and the HTML shows that no
    // continued line is dropped or repeated across the page breaks.
    for (const QString& line : typed) {
        EXPECT_EQ(all.count(line), 1) << "PDF: " << line.toStdString();
        EXPECT_EQ(txt.count(line), 1) << "TXT: " << line.toStdString();
        EXPECT_EQ(html.count(line), 1) << "HTML: " << line.toStdString();
    }
    const QString bmp = dir.filePath("long.bmp");
    ASSERT_TRUE(WriteImages(r, bmp, ExportFormat::Bmp, &error)) << error.toStdString();
    // ImagePaths gives the per-page file names that WriteImages produces from "long.bmp".
    for (const QString& image : ImagePaths(bmp, r.TotalPages()))
        EXPECT_TRUE(QFileInfo::exists(image)) << image.toStdString();
}

// The registration table's narrow Signal column, with the comment column
// beside it: a word that fits the column is never cut.
TEST(ResultsReportLayout, SignalWordsAreNotCutInANarrowColumn) {
    // 70 + 60 + 90 + 40 + 80 + 80 = 420, and the comment column adds 140, for a total of 560.
    // Signal is the fourth column, at 20 mm plus 86 + 74 + 111 = 271 units, and it is 40 × 693 /
    // 560 = 49 units wide.
    ResultsTable table = MeasTable(2);
    table.ColumnWidths = {70, 60, 90, 40, 80, 80}; // the registration table's own
    table.CellText = [](int r, int c) {
        if (c != 3) return QStringLiteral("%1.%2").arg(r).arg(c);
        return r == 1 ? QStringLiteral("Velocity") : QStringLiteral("Seismic signal");
    };
    ResultsReportOptions o = Options(Lang::English, true, false);
    o.Kind = ResultKind::Reg;
    ResultsReport rep(table, o, RowRange{1, 2});
    const PreparedReport r = PrepareReport(rep.Model());
    QList<QStringList> signal;
    for (const PreparedText& t : r.Pages[0].Texts)
        if (t.Band == BandKind::MasterData &&
            std::abs(t.Rect.left() - MmToUnits(20) - 70 * 693 / 560 - 60 * 693 / 560 -
                     90 * 693 / 560) < 1)
            signal << t.Lines;
    ASSERT_EQ(signal.size(), 2);
    EXPECT_EQ(signal[0], QStringList{"Velocity"});
    EXPECT_EQ(signal[1], (QStringList{"Seismic", "signal"}));
}

// A project comment longer than a page runs on before the table begins.
TEST(ResultsReportLayout, ATitleTallerThanAPageRunsOnBeforeTheTable) {
    ResultsReportOptions o = Options(Lang::English, false, true);
    const QStringList typed = CommentLines("project", 120);
    // 120 line-fed lines make a title band taller than one page.
    o.ProjectComment = typed.join('\n');
    ResultsReport rep(MeasTable(2), o, RowRange{1, 2});
    const PreparedReport r = PrepareReport(rep.Model());
    ASSERT_GE(r.TotalPages(), 2);
    ExpectEveryTextOnThePaperAboveTheFooter(r);
    QString all;
    for (int p = 0; p < r.TotalPages(); ++p)
        all += PageTexts(r, p).join('\n') + '\n';
    for (const QString& line : typed)
        EXPECT_EQ(all.count(line), 1) << line.toStdString();
    // The table's header and rows come after the last comment line.
    EXPECT_GT(all.indexOf(QStringLiteral("\nNo\n")), all.indexOf(typed.last()));
    // The first data cell must also come after the last comment line.
    EXPECT_GT(all.indexOf(QStringLiteral("2.0")), all.indexOf(typed.last()));
}

TEST(ResultsReportTexts, StatusLineNamesProjectAndTab) {
    // The project and the tab names are quoted exactly as passed.
    EXPECT_EQ(ReportStatusText("site 4", "Vibro measurements", Lang::English),
              QStringLiteral("Generated a report on the project \"site 4\". Tab \"Vibro "
                             "measurements\""));
    EXPECT_EQ(ReportStatusText("объект", "Регистрация", Lang::Russian),
              QStringLiteral("Сформирован отчет по проекту \"объект\". Вкладка \"Регистрация\""));
}

} // namespace
} // namespace quorvel::report
