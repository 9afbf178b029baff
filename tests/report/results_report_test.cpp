// The results report: row range, column widths, the title band, the lines
// with their comments, page numbers, and the PDF read back in both languages.

#include "report/report_export.h"
#include "report/results_report.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::report {
namespace {

// A Meas table of `rows` results; cell (r, c) shows "r.c", result i's comment
// is "comment i+1".
ResultsTable MeasTable(int rows) {
    ResultsTable t;
    t.Titles = {"No", "Date", "Time", "Object", "Range, Hz", "Duration, sec"};
    t.ColumnWidths = {60, 70, 60, 90, 70, 80};
    t.GridRowCount = std::max(rows, 1) + 1;
    t.CellText = [rows](int r, int c) {
        return r <= rows ? QStringLiteral("%1.%2").arg(r).arg(c) : QString();
    };
    t.CommentText = [](int i) { return QStringLiteral("comment %1").arg(i + 1); };
    return t;
}

ResultsReportOptions Options(int lang, bool comments, bool projectComment) {
    ResultsReportOptions o;
    o.Lang = lang;
    o.AddComments = comments;
    o.AddProjectComment = projectComment;
    o.ProjectComment = QStringLiteral("Bridge [north] pier");
    o.Created = QDateTime(QDate(2023, 5, 17), QTime(9, 5));
    return o;
}

// Texts of the data band lines, one list of cells per printed line.
std::vector<QStringList> DataLines(const PreparedReport& r) {
    std::vector<QStringList> lines;
    for (const PreparedPage& p : r.Pages) {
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
    for (int w : {60, 70, 60, 90, 70, 80, 143})
        expected.push_back(w * 693 / 573);
    EXPECT_EQ(ReportColumnWidths(table, false, true, a4), expected);
    EXPECT_EQ(expected[6], 172);

    // A column narrower than 20 prints as if it were 20.
    const std::array<int, 6> narrow = {5, 70, 60, 90, 70, 80};
    const std::array<int, 6> twenty = {20, 70, 60, 90, 70, 80};
    EXPECT_EQ(ReportColumnWidths(narrow, false, false, a4),
              ReportColumnWidths(twenty, false, false, a4));
    EXPECT_EQ(ReportColumnWidths(narrow, false, false, a4)[0], 20 * 693 / 390);

    // Automatic width: the fixed relative widths, 60 for the comments.
    std::vector<int> autoExpected;
    for (int w : {24, 18, 15, 15, 15, 30, 60})
        autoExpected.push_back(w * 693 / 177);
    EXPECT_EQ(ReportColumnWidths(narrow, true, true, a4), autoExpected);
}

TEST(ResultsReportLayout, SelectedBlockPrintsItsLinesWithTheirOwnComments) {
    ResultsReport rep(MeasTable(11), Options(1, true, false), RowRange{5, 5});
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
    ResultsReport rep(MeasTable(0), Options(1, false, true), RowRange{1, 1});
    const PreparedReport r = PrepareReport(rep.Model());
    const std::vector<QStringList> lines = DataLines(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QStringList(6, QString()));
    EXPECT_EQ(r.TotalPages(), 1);
}

TEST(ResultsReportLayout, TitleShowsTheProjectCommentOnlyWhenAsked) {
    for (bool withComment : {false, true}) {
        ResultsReport rep(MeasTable(2), Options(1, false, withComment), RowRange{1, 2});
        const PreparedReport r = PrepareReport(rep.Model());
        QStringList title;
        for (const PreparedText& t : r.Pages[0].Texts)
            if (t.Band == BandKind::ReportTitle) title << t.DisplayText(1);
        QStringList expected = {"QUORVEL. Vibration measurements",
                                "(report created on 2023.05.17, 9:05)"};
        if (withComment) expected[1] += "\nBridge [north] pier";
        EXPECT_EQ(title, expected);
    }
}

TEST(ResultsReportLayout, LongReportRepeatsTheHeaderAndNumbersThePages) {
    ResultsReport rep(MeasTable(150), Options(0, false, false), RowRange{1, 150});
    const PreparedReport r = PrepareReport(rep.Model());
    ASSERT_GE(r.TotalPages(), 3);
    int printed = 0;
    for (int p = 0; p < r.TotalPages(); ++p) {
        int headers = 0;
        for (const PreparedText& t : r.Pages[p].Texts) {
            headers += t.Band == BandKind::PageHeader && t.DisplayText(1) == "No";
            printed += t.Band == BandKind::MasterData && t.DisplayText(1).endsWith(".0");
        }
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(r.Pages[p].Texts.back().DisplayText(r.TotalPages()),
                  QStringLiteral("%1 / %2").arg(p + 1).arg(r.TotalPages()));
    }
    EXPECT_EQ(printed, 150);
}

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
        int kind, lang;
        QStringList expected;
    } cases[] = {
        {kReportKindMeas,
         0,
         {"QUORVEL. Виброизмерения", "(отчет создан 17.05.2023, 9:05)", "Комментарий", "comment 3",
          "1 / 1", "Bridge [north] pier"}},
        {kReportKindReg,
         1,
         {"QUORVEL. Vibration Recorder", "(report created on 2023.05.17, 9:05)", "Comment", "3.5",
          "1 / 1"}},
    };
    for (const Case& c : cases) {
        ResultsReportOptions o = Options(c.lang, true, c.lang == 0);
        o.Kind = c.kind;
        ResultsReport rep(MeasTable(3), o, RowRange{1, 3});
        const QString text = PdfText(PrepareReport(rep.Model()));
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << " in\n" << text.toStdString();
    }
}

TEST(ResultsReportTexts, StatusLineNamesProjectAndTab) {
    EXPECT_EQ(ReportStatusText("site 4", "Vibro measurements", 1),
              QStringLiteral("Generated a report on the project \"site 4\". Tab \"Vibro "
                             "measurements\""));
    EXPECT_EQ(ReportStatusText("объект", "Регистрация", 0),
              QStringLiteral("Сформирован отчет по проекту \"объект\". Вкладка \"Регистрация\""));
}

} // namespace
} // namespace quorvel::report
