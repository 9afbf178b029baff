// The decrement protocol's page: one page per protocol, the cells where the
// layout puts them with their thick outer edges, rows that grow with long
// texts, and the PDF's text read back in both languages.

#include "core/messages.h"
#include "core/protocol_texts.h"
#include "report/decr_protocol_report.h"
#include "report/report_export.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::report {
namespace {

ProtocolValues ValuesOf(int record) {
    const std::string n = std::to_string(record + 1);
    return GivenProtocolValues("0" + n + ".05.2023, 14:03:09", {"0.666" + n, "-", "0.333" + n},
                               {"0.031 41" + n, "-", "0.015 70" + n});
}

DecrProtocolDocument Document(int count, Lang lang) {
    DecrProtocolDocument doc;
    doc.Fields = {"Lenina street 1", "School", "Survey Ltd", "City hall",
                  "Engineer",        "Chief",  "A. Ivanov",  "B. Petrov"};
    doc.Lang = lang;
    doc.Count = count;
    doc.Values = ValuesOf;
    return doc;
}

const PreparedText* Find(const PreparedPage& page, const QString& text) {
    for (const PreparedText& t : page.Texts)
        if (t.DisplayText(1) == text) return &t;
    return nullptr;
}

QString PdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return "<pdftotext failed>";
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(DecrProtocolReport, OnePagePerProtocolWithTheCellsInPlace) {
    DecrProtocolReport protocol(Document(3, Lang::English));
    const PreparedReport r = PrepareReport(protocol.Model());
    ASSERT_EQ(r.TotalPages(), 3);
    for (int p = 0; p < 3; ++p) {
        const PreparedPage& page = r.Pages[static_cast<std::size_t>(p)];
        EXPECT_NEAR(page.SizeMm.width(), 210.0, 0.01);
        EXPECT_NEAR(page.SizeMm.height(), 297.0, 0.01);
        const QString date = QString::fromStdString(ValuesOf(p).MeasDateTime);
        const PreparedText* when = Find(page, date);
        ASSERT_NE(when, nullptr) << "page " << p;
        // Row 5's value cell: 15 mm margin + 90 mm, 5 mm margin + 58 mm.
        EXPECT_NEAR(UnitsToMm(when->Rect.left()), 105.0, 0.01);
        EXPECT_NEAR(UnitsToMm(when->Rect.top()), 63.0, 0.01);
        EXPECT_NEAR(UnitsToMm(when->Rect.width()), 100.0, 0.01);
        EXPECT_NEAR(UnitsToMm(when->Rect.height()), 10.0, 0.01);
    }
    const PreparedPage& first = r.Pages[0];
    const PreparedText* title =
        Find(first, QString::fromStdString(ProtocolTextIn(20, Lang::English)));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Font.Bold);
    EXPECT_EQ(title->Horizontal, HAlign::Center);
    EXPECT_NEAR(UnitsToMm(title->Rect.left()), 35.0, 0.01);

    // The table's outer edges and the top of its first row are thick.
    const PreparedText* addrTitle =
        Find(first, QString::fromStdString(ProtocolTextIn(6, Lang::English)));
    const PreparedText* addr = Find(first, "Lenina street 1");
    const PreparedText* periodY = Find(first, "-");
    ASSERT_TRUE(addrTitle && addr && periodY);
    EXPECT_EQ(addrTitle->Border.Left, kProtocolThickEdge);
    EXPECT_EQ(addrTitle->Border.Top, kProtocolThickEdge);
    EXPECT_EQ(addr->Border.Right, kProtocolThickEdge);
    EXPECT_EQ(addr->Border.Top, kProtocolThickEdge);
    EXPECT_EQ(periodY->Border.Top, 1.0);
    EXPECT_EQ(periodY->Border.Right, kProtocolThickEdge);
    EXPECT_EQ(periodY->Border.Left, 1.0);

    // Signatures: the post right-aligned before a bottom-ruled line.
    const PreparedText* post2 = Find(first, "Chief");
    const PreparedText* name2 = Find(first, "B. Petrov");
    ASSERT_TRUE(post2 && name2);
    EXPECT_EQ(post2->Horizontal, HAlign::Right);
    EXPECT_NEAR(UnitsToMm(post2->Rect.top()), 154.6, 0.01);
    EXPECT_NEAR(UnitsToMm(name2->Rect.left()), 141.0, 0.01);
    int ruled = 0;
    for (const PreparedText& t : first.Texts)
        if (t.DisplayText(1).isEmpty() && t.Border.Bottom > 0 && t.Border.Top == 0) ++ruled;
    EXPECT_EQ(ruled, 2);
}

TEST(DecrProtocolReport, ALongAddressGrowsItsRowAndMovesTheRestDown) {
    DecrProtocolDocument doc = Document(1, Lang::English);
    doc.Fields[kFieldObjectAddr] =
        "Russian Federation, Moscow region, the city of Podolsk, Lenina avenue, building 107/49, "
        "block 2, the northern wing of the school, the gymnasium and the two-storey annex built "
        "in 1975 on the side of the sports ground";
    doc.Fields[kFieldFirmName] = "An organisation whose name is far too long for one line of "
                                 "the table and is cut at the row";
    DecrProtocolReport protocol(doc);
    const PreparedReport r = PrepareReport(protocol.Model());
    ASSERT_EQ(r.TotalPages(), 1);
    const PreparedPage& page = r.Pages[0];
    const PreparedText* addr = Find(page, QString::fromStdString(doc.Fields[kFieldObjectAddr]));
    ASSERT_EQ(addr, nullptr); // wrapped: its lines are joined by line feeds
    double addrHeight = 0, firmHeight = 0, grownBy = 0;
    for (const PreparedText& t : page.Texts) {
        if (t.DisplayText(1).startsWith("Russian Federation")) addrHeight = t.Rect.height();
        if (t.DisplayText(1).startsWith("An organisation")) firmHeight = t.Rect.height();
    }
    EXPECT_GT(addrHeight, MmToUnits(10.0) + 1);
    EXPECT_NEAR(firmHeight, MmToUnits(10.0), 0.01); // the firm's row does not grow
    grownBy = addrHeight - MmToUnits(10.0);
    const PreparedText* assignment = Find(page, "School");
    const PreparedText* post1 = Find(page, "Engineer");
    ASSERT_TRUE(assignment && post1);
    EXPECT_NEAR(assignment->Rect.top(), MmToUnits(5.0 + 28.0) + grownBy, 0.01);
    EXPECT_NEAR(post1->Rect.top(), MmToUnits(5.0 + 142.0) + grownBy, 0.01);
}

// The plain text: each title has its value beside it, a gap of two spaces
// after the longest title, not beyond the signature cells' columns; each
// protocol's page after the first begins with a form feed.
TEST(DecrProtocolReport, PlainTextPutsEachValueBesideItsTitle) {
    for (Lang lang : {Lang::English, Lang::Russian}) {
        DecrProtocolReport protocol(Document(2, lang));
        const PreparedReport prepared = PrepareReport(protocol.Model());
        const QString text = PlainText(prepared);
        const QStringList pages = text.split('\f');
        ASSERT_EQ(pages.size(), 2) << LangIndex(lang);
        // The titles' column is as wide as their longest printed line.
        int longestTitle = 0;
        for (const PreparedText& t : prepared.Pages[0].Texts)
            if (std::abs(UnitsToMm(t.Rect.left()) - 15.0) < 0.01 && t.Border.Any())
                for (const QString& line : t.Lines)
                    longestTitle = std::max(longestTitle, static_cast<int>(line.size()));
        ASSERT_GT(longestTitle, 20);
        ASSERT_LT(longestTitle, 70);
        for (int p = 0; p < 2; ++p) {
            const QStringList lines = pages[p].split('\n');
            const ProtocolValues v = ValuesOf(p);
            const struct {
                int title;
                std::string value;
            } rows[] = {{6, "Lenina street 1"},
                        {9, "City hall"},
                        {10, v.MeasDateTime},
                        {11, v.Period[0]},
                        {16, v.Decrement[2]}};
            for (const auto& row : rows) {
                // The value's line holds (a line of) its title at the start.
                const QString title = QString::fromStdString(ProtocolTextIn(row.title, lang));
                const QString value = QString::fromStdString(row.value);
                const QStringList found = lines.filter(value);
                ASSERT_EQ(found.size(), 1) << row.value;
                const QString& line = found.front();
                EXPECT_EQ(line.indexOf(value), longestTitle + 2) << line.toStdString();
                const QString head = line.left(longestTitle).trimmed();
                ASSERT_FALSE(head.isEmpty()) << line.toStdString();
                EXPECT_TRUE(title.simplified().contains(head)) << line.toStdString();
            }
            // The signatures: post, line and name on one line.
            const QStringList signature = lines.filter(QStringLiteral("Engineer"));
            ASSERT_EQ(signature.size(), 1);
            EXPECT_TRUE(
                signature.front().contains(QRegularExpression("Engineer  _{5,}  A\\. Ivanov$")))
                << signature.front().toStdString();
        }
    }
}

// HTML: each protocol on its own printed sheet, and every frame line drawn
// once, centred on its edge, so touching cells share one line and the thick
// outline stays twice as wide as the inner lines.
TEST(DecrProtocolReport, HtmlDrawsEachEdgeOnceAndBreaksBetweenProtocols) {
    DecrProtocolReport protocol(Document(2, Lang::English));
    const PreparedReport r = PrepareReport(protocol.Model());
    const QString html = QString::fromUtf8(HtmlDocument(r));
    EXPECT_EQ(html.count("class=\"page\""), 2);
    EXPECT_TRUE(html.contains(".page{break-after:page;}"));
    EXPECT_TRUE(html.contains(".page:last-of-type{break-after:auto;}"));
    EXPECT_FALSE(html.contains(QRegularExpression("border-(left|top|right|bottom)")));

    struct Strip {
        double left, top, width, height;
    };
    const QString firstPage = html.section(QStringLiteral("id=\"page2\""), 0, 0);
    std::vector<Strip> vertical;
    const QRegularExpression line(
        "class=\"l\" "
        "style=\"left:([-\\d.]+)px;top:([-\\d.]+)px;width:([\\d.]+)px;height:([\\d.]+)px;");
    for (auto it = line.globalMatch(firstPage); it.hasNext();) {
        const auto m = it.next();
        const Strip s{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()};
        if (s.height > s.width) vertical.push_back(s);
    }
    ASSERT_GE(vertical.size(), 33u); // 11 rows, three edges each
    // The table's left edge (15 mm margin) is thick and centred on the edge;
    // the edge between titles and values (15 + 90 mm) is thin.
    const double outer = MmToUnits(15), middle = MmToUnits(105);
    int outerLines = 0, middleLines = 0;
    for (const Strip& s : vertical) {
        if (std::abs(s.left + s.width / 2 - outer) < 0.06) {
            ++outerLines;
            EXPECT_NEAR(s.width, kProtocolThickEdge, 1e-9);
        }
        if (std::abs(s.left + s.width / 2 - middle) < 0.06) {
            ++middleLines;
            EXPECT_NEAR(s.width, 1.0, 1e-9);
        }
    }
    EXPECT_EQ(outerLines, 11);
    EXPECT_EQ(middleLines, 22); // the title's right side and the value's left side coincide
    // No two lines of overlapping height stand side by side (a doubled edge).
    for (const Strip& a : vertical)
        for (const Strip& b : vertical) {
            const bool overlap = a.top < b.top + b.height - 1 && b.top < a.top + a.height - 1;
            const double gap = std::abs((a.left + a.width / 2) - (b.left + b.width / 2));
            if (overlap && gap > 0.06) {
                EXPECT_GT(gap, 3.0) << a.left << " " << b.left;
            }
        }
}

TEST(DecrProtocolReport, ThePdfReadsBackInBothLanguages) {
    for (Lang lang : {Lang::English, Lang::Russian}) {
        DecrProtocolReport protocol(Document(2, lang));
        const PreparedReport r = PrepareReport(protocol.Model());
        QTemporaryDir dir;
        const QString path = dir.filePath("protocol.pdf");
        QString error;
        ASSERT_TRUE(ExportReport(r, path, &error)) << error.toStdString();
        const QString text = PdfText(path);
        ASSERT_EQ(text.count('\f'), 2) << text.toStdString();
        const QString flat = text.simplified();
        for (int p : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20}) {
            const QString wanted = QString::fromStdString(ProtocolTextIn(p, lang)).simplified();
            // Wrapped titles come back in pieces: every word, in order.
            qsizetype from = 0;
            for (const QString& word : wanted.split(' ')) {
                from = flat.indexOf(word, from);
                ASSERT_GE(from, 0)
                    << "P" << p << " lang " << LangIndex(lang) << ": " << word.toStdString() << "\n"
                    << text.toStdString();
            }
        }
        const QString page1 = text.section('\f', 0, 0), page2 = text.section('\f', 1, 1);
        EXPECT_TRUE(page1.contains("01.05.2023, 14:03:09"));
        EXPECT_TRUE(page1.contains("0.6661"));
        EXPECT_TRUE(page1.contains("0.031 411"));
        EXPECT_TRUE(page2.contains("02.05.2023, 14:03:09"));
        EXPECT_TRUE(page2.contains("0.015 702"));
        for (const char* field : {"Lenina street 1", "Survey Ltd", "A. Ivanov", "B. Petrov"})
            EXPECT_TRUE(page1.contains(field)) << field;
    }
}

} // namespace
} // namespace quorvel::report
