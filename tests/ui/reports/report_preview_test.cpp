// The preview window: its commands, the first page before the rest is laid
// out, page navigation, zoom, find, export and printing.

#include "../qstring_printer.h"
#include "report/results_report.h"
#include "ui/reports/report_page_view.h"
#include "ui/reports/report_preview.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace report;

// A results report of `rows` lines; line r reads "r.c" in column c.
struct LongReport {
    // GridRowCount counts one more row than the data, and RowRange{1, rows} prints grid rows 1
    // through rows. The fixed creation time and the disabled project comment keep the printed text
    // the same on every run.
    explicit LongReport(int rows) {
        ResultsTable t;
        t.Titles = {"No", "Date", "Time", "Object", "Range", "Duration"};
        t.ColumnWidths = {60, 70, 60, 90, 70, 80};
        t.GridRowCount = rows + 1;
        t.CellText = [](int r, int c) { return QStringLiteral("%1.%2").arg(r).arg(c); };
        ResultsReportOptions o;
        o.AddProjectComment = false;
        o.Created = QDateTime(QDate(2023, 5, 17), QTime(9, 5));
        report = std::make_unique<ResultsReport>(t, o, RowRange{1, rows});
    }
    std::unique_ptr<ResultsReport> report;
};

// Separators are skipped; a widget action reports its widget's object name, so the zoom box, find
// box and page fields appear beside the plain commands in toolbar order.
QStringList ToolBarEntries(const ReportPreview& preview) {
    QStringList names;
    for (QAction* a : preview.ToolBar()->actions()) {
        if (a->isSeparator()) continue;
        if (auto* w = qobject_cast<QWidgetAction*>(a))
            names << w->defaultWidget()->objectName();
        else
            names << a->objectName();
    }
    return names;
}

TEST(ReportPreview, OffersExactlyPrintExportZoomFindAndPageNavigation) {
    LongReport r(5);
    ReportPreview preview(r.report->Model(), "site");
    EXPECT_EQ(ToolBarEntries(preview),
              QStringList({"Print", "Export", "Zoom", "FindText", "Find", "First", "Prior",
                           "PageNumber", "PageCount", "Next", "Last"}));
    // The default export name is the name given to the preview plus the format's extension.
    EXPECT_EQ(preview.DefaultExportName(ExportFormat::Gif), QStringLiteral("site.gif"));
    EXPECT_EQ(preview.DefaultExportName(ExportFormat::Text), QStringLiteral("site.txt"));
}

// With 2000 rows only the first page is prepared at construction, and the page view already shows
// it; the remaining pages are laid out once the window is shown, which the test waits for up to 60
// seconds.
TEST(ReportPreview, ShowsTheFirstPageBeforeTheRestIsLaidOut) {
    LongReport r(2000);
    ReportPreview preview(r.report->Model(), "site");
    EXPECT_FALSE(preview.LayoutFinished());
    EXPECT_EQ(preview.Pages().TotalPages(), 1);
    auto* view = preview.findChild<ReportPageView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Page(), &preview.Pages().Pages[0]);
    preview.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.LayoutFinished(); }, 60000));
    EXPECT_GT(preview.Pages().TotalPages(), 30);
    // The page box's maximum follows the final page count.
    EXPECT_EQ(preview.PageBox()->maximum(), preview.Pages().TotalPages());
}

TEST(ReportPreview, NavigatesZoomsAndFinds) {
    LongReport r(120);
    ReportPreview preview(r.report->Model(), "site");
    // FinishLayout lays out every page at once, so 120 rows give exactly 3 pages here.
    preview.FinishLayout();
    const int pages = preview.Pages().TotalPages();
    ASSERT_EQ(pages, 3);
    // CurrentPage counts from 0 while the page box counts from 1: after Next the page is 1 and the
    // box shows 2, and setting the box to 2 goes back to page 1.
    EXPECT_FALSE(preview.Command("Prior")->isEnabled());
    preview.Command("Next")->trigger();
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_EQ(preview.PageBox()->value(), 2);
    preview.Command("Last")->trigger();
    EXPECT_EQ(preview.CurrentPage(), 2);
    EXPECT_FALSE(preview.Command("Next")->isEnabled());
    preview.PageBox()->setValue(2);
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.Command("First")->trigger();
    EXPECT_EQ(preview.CurrentPage(), 0);

    auto* view = preview.findChild<ReportPageView*>();
    const QSize normal = view->size();
    // Index 4 of the zoom box is 200%, so the page view doubles its width, allowing 2 pixels for
    // rounding.
    preview.ZoomBox()->setCurrentIndex(4); // 200%
    EXPECT_DOUBLE_EQ(preview.Zoom(), 2.0);
    EXPECT_NEAR(view->width(), normal.width() * 2, 2);

    // "100.3" lies on the last page; a second search wraps to the same hit.
    preview.FindBox()->setText("100.3");
    preview.Command("Find")->trigger();
    EXPECT_EQ(preview.CurrentPage(), 2);
    EXPECT_FALSE(view->Mark().isEmpty());
    EXPECT_TRUE(preview.FindNext("100.3"));
    EXPECT_EQ(preview.CurrentPage(), 2);
    // "0 / 3" is not on any page, "2 / 3" only on the second.
    EXPECT_FALSE(preview.FindNext("0 / 3"));
    // A failed search clears the previous mark.
    EXPECT_TRUE(view->Mark().isEmpty());
    EXPECT_TRUE(preview.FindNext("2 / 3"));
    EXPECT_EQ(preview.CurrentPage(), 1);
}

// The export format follows the file extension; the text file must hold the last row's cell
// "120.5" and the last page counter "3 / 3".
TEST(ReportPreview, ExportsAndPrintsEveryPage) {
    LongReport r(120);
    ReportPreview preview(r.report->Model(), "site");
    QTemporaryDir dir;
    ASSERT_TRUE(preview.ExportTo(dir.filePath("site.txt")));
    QFile txt(dir.filePath("site.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    EXPECT_TRUE(text.contains("120.5"));
    EXPECT_TRUE(text.contains("3 / 3"));

    // A full A4 PDF is printed and read back with pdftotext, which ends each page with a form
    // feed, so three pages give three.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    preview.PrintTo(printer);
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", dir.filePath("printed.pdf"), "-"});
    // waitForFinished also returns false when pdftotext cannot be started, so the test fails
    // rather than checking empty output.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(printed.count('\f'), 3);
    EXPECT_TRUE(printed.contains("QUORVEL. Vibration measurements"));
    EXPECT_TRUE(printed.contains("1 / 3"));
    EXPECT_TRUE(printed.contains("120.5"));
}

} // namespace
} // namespace quorvel
