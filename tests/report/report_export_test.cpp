// The writers, judged by what a reader gets back: the PDF's text through
// pdftotext, the images through Qt's readers, the HTML and plain text by
// their content.

#include "report/report_export.h"
#include "table_report_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::report {
namespace {

using testing::TableReport;

// 60 rows with Russian and English texts: two pages.
PreparedReport TwoPageReport() {
    // Sixty rows are more than one A4 page holds, so the tests built on this report see two pages.
    // The Cyrillic title and the first row's value give every writer non-Latin text to carry
    // through.
    TableReport fx(60);
    fx.Rep.Pages[0].Bands[0].Objects[0].Text = QStringLiteral("QUORVEL. Виброизмерения");
    fx.Right[0] = QStringLiteral("Объект ёж №1");
    return PrepareReport(fx.Rep);
}

// On a timeout after 30 s or a nonzero exit, this returns a "<tool failed>" marker instead of
// output. The checks that follow then fail and print the marker, rather than reading partial
// output.
QString RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportExport, PdfKeepsTextSearchableInBothLanguagesWithEmbeddedFonts) {
    const PreparedReport r = TwoPageReport();
    ASSERT_EQ(r.TotalPages(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QString error;
    ASSERT_TRUE(ExportReport(r, path, &error)) << error.toStdString();

    // With -raw, pdftotext gives the strings in the order they were drawn, so each text box comes
    // back as one run, and a footer such as "1 / 2" reads as written.
    const QString text = RunTool("pdftotext", {"-raw", "-enc", "UTF-8", path, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("QUORVEL. Виброизмерения"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Объект ёж №1")));
    EXPECT_TRUE(text.contains(QStringLiteral("row 60")));
    EXPECT_TRUE(text.contains(QStringLiteral("1 / 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 / 2")));
    EXPECT_EQ(text.count('\f'), 2); // one form feed after each page

    const QString info = RunTool("pdfinfo", {path});
    // A4 is 595.28 × 841.89 points. The pattern accepts a fractional width and a height of 841 or
    // 842, however pdfinfo rounds it.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")))
        << info.toStdString();
    const QString fonts = RunTool("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    // mid(2) skips pdffonts' two heading lines, the column names and the dashes. Each remaining
    // font must show Identity-H encoding, be embedded, and have a Unicode map; whether it is a
    // subset does not matter.
    for (const QString& line : fonts.split('\n').mid(2))
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(
                line.contains(QRegularExpression("Identity-H\\s+yes\\s+(yes|no)\\s+yes\\b")))
                << "font not embedded with a Unicode map: " << line.toStdString();
        }
}

TEST(ReportExport, ImagesOnePerPageNamedWithThePageNumber) {
    const PreparedReport two = TwoPageReport();
    TableReport small(2);
    const PreparedReport one = PrepareReport(small.Rep);
    struct Case {
        const char* suffix;
        const char* qtFormat;
    } cases[] = {{".bmp", "BMP"}, {".jpg", "JPEG"}, {".gif", "GIF"}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QString error;
        // The two-page report goes to "rep.bmp" and the like, but the check below expects no file
        // under that name, only rep1 and rep2 with the page number before the suffix.
        ASSERT_TRUE(ExportReport(two, dir.filePath(QString("rep") + c.suffix), &error))
            << error.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QString("rep") + c.suffix)));
        for (int n = 1; n <= 2; ++n) {
            QImage img;
            ASSERT_TRUE(img.load(dir.filePath(QString("rep%1%2").arg(n).arg(c.suffix)), c.qtFormat))
                << c.suffix << " page " << n;
            // 210 mm and 297 mm at 96 per inch are 793.7 and 1122.5 pixels, which round to 794 ×
            // 1123.
            EXPECT_EQ(img.size(), QSize(794, 1123));
            // Dark text and frame pixels on white paper.
            int dark = 0;
            // Only every second pixel in each direction is sampled, a quarter of the page. More
            // than 500 of those must be dark (gray below 100), while the corner pixel at (2, 2),
            // inside the margin, must stay near white.
            for (int y = 0; y < img.height(); y += 2)
                for (int x = 0; x < img.width(); x += 2)
                    dark += qGray(img.pixel(x, y)) < 100;
            EXPECT_GT(dark, 500) << c.suffix;
            EXPECT_GT(qGray(img.pixel(2, 2)), 240);
        }
        // With two pages there is no third image.
        EXPECT_FALSE(QFile::exists(dir.filePath(QString("rep3") + c.suffix)));

        // A one-page report keeps the name exactly as given, with no page number added.
        ASSERT_TRUE(ExportReport(one, dir.filePath(QString("single") + c.suffix), &error));
        EXPECT_TRUE(QFile::exists(dir.filePath(QString("single") + c.suffix)));
        EXPECT_FALSE(QFile::exists(dir.filePath(QString("single1") + c.suffix)));
    }
}

TEST(ReportExport, HtmlHoldsEveryTextAsUtf8PageByPage) {
    const PreparedReport r = TwoPageReport();
    QTemporaryDir dir;
    const QString path = dir.filePath("r.html");
    // A null error pointer is accepted here.
    ASSERT_TRUE(ExportReport(r, path, nullptr));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains(QStringLiteral(">QUORVEL. Виброизмерения<")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Объект ёж №1<")));
    EXPECT_TRUE(html.contains("id=\"page2\""));
    EXPECT_FALSE(html.contains("id=\"page3\""));
    EXPECT_TRUE(html.contains(">2 / 2<"));
    // "Name" appears once per page because the header band repeats.
    EXPECT_EQ(html.count(">Name<"), 2); // the header on both pages
    // Frames are drawn as lines of their own; the text boxes carry none.
    EXPECT_TRUE(html.contains("<div class=\"l\" style=\"left:"));
    EXPECT_FALSE(html.contains("border-left"));
}

TEST(ReportExport, PlainTextAlignsColumns) {
    // All cells are set to left alignment, so each value starts at its column's left edge and its
    // position can be compared directly.
    TableReport fx(12);
    for (Band& b : fx.Rep.Pages[0].Bands)
        for (TextObject& t : b.Objects)
            t.Horizontal = HAlign::Left;
    // Row 4's Cyrillic value checks that the column position holds for non-Latin letters as well.
    fx.Right[3] = QStringLiteral("Значение");
    const QString text = PlainText(PrepareReport(fx.Rep));
    const QStringList lines = text.split('\n');
    const QStringList header = lines.filter(QStringLiteral("Name"));
    ASSERT_EQ(header.size(), 1);
    const qsizetype column = header.front().indexOf(QStringLiteral("Value"));
    EXPECT_GT(column, 0);
    int rows = 0;
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("row "))) continue;
        ++rows;
        // Row 4 holds the Cyrillic value; every other row's text contains "value".
        const qsizetype at =
            line.indexOf(rows == 4 ? QStringLiteral("Значение") : QStringLiteral("value"));
        EXPECT_EQ(at, column) << line.toStdString();
    }
    EXPECT_EQ(rows, 12);
    // The title has to stand on a line of its own, either first in the text or followed by a line
    // feed.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Table title")) || text.contains("Table title\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("1 / 1")));
}

TEST(ReportExport, FailedWriteLeavesNothingAtThePath) {
    const PreparedReport r = TwoPageReport();
    QTemporaryDir dir;
    // The "missing" subdirectory does not exist, so every one of these writes fails. The error
    // must start with "cannot write", and the directory listing checked below must stay empty.
    for (const char* name : {"missing/r.pdf", "missing/r.html", "missing/r.txt", "missing/r.gif"}) {
        QString error;
        EXPECT_FALSE(ExportReport(r, dir.filePath(name), &error)) << name;
        EXPECT_TRUE(error.startsWith("cannot write")) << error.toStdString();
    }
    QString error;
    // An unknown suffix is refused with its own message.
    EXPECT_FALSE(ExportReport(r, dir.filePath("r.docx"), &error));
    EXPECT_TRUE(error.contains("unknown output format"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An existing file keeps its content when the new document cannot be written.
    const QString keep = dir.filePath("keep.pdf");
    {
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Only the directory loses write permission; keep.pdf itself stays writable. The probe file
    // tells whether the process can still create files in the directory despite the permission
    // bits. If it can, the keep check is skipped.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool rootCanWrite = QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
    if (!rootCanWrite) {
        EXPECT_FALSE(ExportReport(r, keep, nullptr));
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
    // Write permission is restored so that QTemporaryDir can remove the directory when it goes out
    // of scope.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
} // namespace quorvel::report
