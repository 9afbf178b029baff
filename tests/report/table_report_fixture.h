/*
 * Builds a report fixture whose data band reads its two cell texts from string lists through the
 * report's GetValue callback, indexed by the record source's current RecNo. The source's First
 * hook sets RecordCount from the list size, so the rows argument decides how many data lines are
 * produced. PageTexts flattens one prepared page into strings by passing the report's total page
 * count to each text's DisplayText.
 */
#pragma once
// A small table report for the engine tests: a title, a repeated header of
// two columns, one data line per record and a page footer "[Page#] /
// [TotalPages#]".

#include "report/report_layout.h"

#include <QStringList>

namespace quorvel::report::testing {

struct TableReport {
    Report Rep;
    RecordSource Source;
    // Indexed by record number; GetValue reads them with QStringList::value, so an out-of-range
    // RecNo yields an empty string rather than failing.
    QStringList Left, Right; // cell texts per record

    // The lambdas below capture this, so a TableReport must not be copied or moved after
    // construction: the copies' callbacks would still point at the original object.
    explicit TableReport(int rows, double rowHeight = 20) {
        for (int i = 0; i < rows; ++i) {
            Left << QStringLiteral("row %1").arg(i + 1);
            Right << QStringLiteral("value %1").arg(i + 1);
        }
        // RecordCount is taken from Left each time the source is opened, so it reflects any change
        // to Left made after construction.
        Source.First = [this](RecordSource& s) { s.RecordCount = static_cast<int>(Left.size()); };
        Rep.Name = QStringLiteral("table");
        // Any name other than L or R gives nullopt, so this callback supplies no value for it.
        Rep.GetValue = [this](const QString& name) -> std::optional<QString> {
            if (name == QLatin1String("L")) return Left.value(Source.RecNo);
            if (name == QLatin1String("R")) return Right.value(Source.RecNo);
            return std::nullopt;
        };
        Page& page = Rep.AddPage();
        page.MarginsMm = {20, 10, 5, 10};
        Band& title = page.AddBand(BandKind::ReportTitle, 30, true);
        title.AddText(Cell(0, 300, QStringLiteral("Table title"), 25, true));
        Band& header = page.AddBand(BandKind::PageHeader, 20, true);
        header.AddText(Cell(0, 150, QStringLiteral("Name"), 20, true));
        header.AddText(Cell(150, 200, QStringLiteral("Value"), 20, true));
        // The data band and both of its cells use rowHeight, so tests can change how many rows fit
        // on a page.
        Band& data = page.AddBand(BandKind::MasterData, rowHeight, true);
        data.Source = &Source;
        data.AddText(Cell(0, 150, QStringLiteral("[L]"), rowHeight, false));
        data.AddText(Cell(150, 200, QStringLiteral("[R]"), rowHeight, false));
        Band& footer = page.AddBand(BandKind::PageFooter, 20);
        footer.AddText(Cell(0, 350, QStringLiteral("[Page#] / [TotalPages#]"), 20, true));
    }

    // Every cell is centred, word-wrapped, framed on all sides and stretched with MaxHeight, so a
    // long text can make its row taller; only position, size, text and boldness vary between
    // cells.
    static TextObject Cell(double left, double width, const QString& text, double height,
                           bool bold) {
        TextObject t;
        t.Left = left;
        t.Width = width;
        t.Height = height;
        t.Text = text;
        t.Font.Bold = bold;
        t.Font.PointSize = 10;
        t.Horizontal = HAlign::Center;
        t.Vertical = VAlign::Center;
        t.WordWrap = true;
        t.Stretch = StretchMode::MaxHeight;
        t.Border = Frame::All();
        return t;
    }
};

// Every text of a page as displayed, in layout order.
inline QStringList PageTexts(const PreparedReport& r, int page) {
    // page is not bounds-checked here; it must be a valid index into r.Pages.
    QStringList out;
    for (const PreparedText& t : r.Pages[page].Texts)
        out << t.DisplayText(r.TotalPages());
    return out;
}

} // namespace quorvel::report::testing
