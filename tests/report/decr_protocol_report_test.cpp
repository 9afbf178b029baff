// The decrement protocol's page: one page per protocol, the cells where the
// layout puts them with their thick outer edges, rows that grow with long
// texts, and the PDF's text read back in both languages.

#include "core/messages.h"
#include "core/protocol_texts.h"
#include "report/decr_protocol_report.h"
#include "report/report_export.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::report {
namespace {

ProtocolValues ValuesOf(int record) {
    const std::string n = std::to_string(record + 1);
    return GivenProtocolValues("0" + n + ".05.2023, 14:03:09", {"0.666" + n, "-", "0.333" + n},
                               {"0.031 41" + n, "-", "0.015 70" + n});
}

DecrProtocolDocument Document(int count, int lang) {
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
    DecrProtocolReport protocol(Document(3, kLangEnglish));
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
        Find(first, QString::fromStdString(ProtocolTextIn(20, kLangEnglish)));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Font.Bold);
    EXPECT_EQ(title->Horizontal, HAlign::Center);
    EXPECT_NEAR(UnitsToMm(title->Rect.left()), 35.0, 0.01);

    // The table's outer edges and the top of its first row are thick.
    const PreparedText* addrTitle = Find(first, QString::fromStdString(ProtocolTextIn(6, 1)));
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
    DecrProtocolDocument doc = Document(1, kLangEnglish);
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

TEST(DecrProtocolReport, ThePdfReadsBackInBothLanguages) {
    for (int lang : {kLangEnglish, kLangRussian}) {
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
                    << "P" << p << " lang " << lang << ": " << word.toStdString() << "\n"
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
