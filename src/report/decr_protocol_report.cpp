/*
 * Builds the report model for decrement protocols and feeds it one protocol per record. The
 * constructor puts everything on one master-data band in a fixed order: the title, then a title
 * cell and a value cell for each of the eleven rows, then three cells for each signature line.
 * FitRows finds the cells by that order. The record source has no fixed count. CheckEOF ends the
 * records at document_.Count, and for each record it loads that protocol's values into current_
 * and refits the rows before the layout engine measures the band.
 */
#include "report/decr_protocol_report.h"

#include "report/text_measure.h"

#include <algorithm>

namespace quorvel::report {

namespace {

constexpr int kTableRows = 11;
// Rows whose value cell grows downwards to fit its text: 1, 2 and 5 to 11
// (the firm and the customer keep one row's height).
constexpr bool kValueGrows[kTableRows] = {true, true, false, false, true, true,
                                          true, true, true,  true,  true};
// Each name is the value variable, and with "Title" appended it is also the title variable and the
// object name. For example, "PeriodX" gives the cells "[PeriodXTitle]" and "[PeriodX]".
constexpr const char* kRowVariables[kTableRows] = {
    "ObjectAddr", "ObjectAssignment", "FirmName",   "Customer",   "MeasDateTime", "PeriodX",
    "PeriodY",    "PeriodZ",          "DecrementX", "DecrementY", "DecrementZ"};

// Signature lines: top in mm and the three cells of each.
constexpr double kSignatureTopMm[2] = {142.0, 149.6};
constexpr double kSignatureHeightMm = 5.0;

// Shorthand for converting millimetres to report units, used for every geometry value here.
double U(double mm) {
    return MmToUnits(mm);
}

// Every cell starts as Arial 10 regular with the given geometry; callers then set alignment,
// wrapping and borders.
TextObject Text(const QString& name, double leftMm, double topMm, double widthMm, double heightMm,
                const QString& text) {
    TextObject t;
    t.Name = name;
    t.Left = U(leftMm);
    t.Top = U(topMm);
    t.Width = U(widthMm);
    t.Height = U(heightMm);
    t.Text = text;
    t.Font = FontSpec{QStringLiteral("Arial"), 10.0, false};
    return t;
}

} // namespace

DecrProtocolReport::DecrProtocolReport(DecrProtocolDocument document)
    : document_(std::move(document)) {
    report_.Clear();
    Page& page = report_.AddPage();
    page.PaperMm = QSizeF(210.0, 297.0);
    page.Orient = Orientation::Portrait;
    page.MarginsMm = Margins{15.0, 5.0, 5.0, 5.0};

    // The band's designed height is the whole protocol; FitRows later grows it by however far the
    // table grows.
    Band& band = page.AddBand(BandKind::MasterData, U(kProtocolBandHeightMm));
    band.Name = QStringLiteral("MasterData1");
    // The layout marks every record after the first as needing a new page, so each protocol starts
    // its own page.
    band.StartNewPage = true;
    // The report keeps a pointer to source_ and GetValue captures this, so the object must stay at
    // one address while the report is used.
    band.Source = &source_;

    TextObject title = Text("Title", 20, 0, 150, 12, "[ProtocolTitle]");
    title.Font.Bold = true;
    title.Horizontal = HAlign::Center;
    title.Vertical = VAlign::Center;
    title.WordWrap = true;
    band.AddText(title);

    for (int r = 0; r < kTableRows; ++r) {
        // Rows stack at a 10 mm pitch from 18 mm; for example, row index 2 starts at 18 + 2 * 10 =
        // 38 mm. Only the first row gets a thick top edge, and the outer left and right edges are
        // thick on every row.
        const double top = kProtocolTableTopMm + r * kProtocolRowHeightMm;
        const QString variable = QString::fromLatin1(kRowVariables[r]);
        const double topEdge = r == 0 ? kProtocolThickEdge : 1.0;
        TextObject left = Text(variable + "Title", 0, top, kProtocolTitleColumnMm,
                               kProtocolRowHeightMm, '[' + variable + "Title]");
        left.Vertical = VAlign::Center;
        left.WordWrap = true;
        left.Border = Frame{kProtocolThickEdge, topEdge, 1.0, 1.0};
        TextObject right = Text(variable, kProtocolTitleColumnMm, top, kProtocolValueColumnMm,
                                kProtocolRowHeightMm, '[' + variable + ']');
        right.Vertical = VAlign::Center;
        right.WordWrap = true;
        right.Border = Frame{1.0, topEdge, kProtocolThickEdge, 1.0};
        // The left cell goes in before the right one, so row r's cells are objects 1 + 2r and 2 +
        // 2r.
        band.AddText(left);
        band.AddText(right);
    }

    // Each line has a right-aligned post, an empty cell whose bottom border is the line to sign
    // on, and the initials. These cells come after the 22 table cells.
    for (int s = 0; s < 2; ++s) {
        const QString n = QString::number(s + 1);
        const double top = kSignatureTopMm[s];
        TextObject post = Text("Post" + n, 5, top, 58, kSignatureHeightMm, "[Post" + n + ']');
        post.Horizontal = HAlign::Right;
        TextObject line = Text("Line" + n, 65, top, 57, kSignatureHeightMm, QString());
        line.Border = Frame::BottomOnly();
        TextObject name =
            Text("Initials" + n, 126, top, 54, kSignatureHeightMm, "[Initials" + n + ']');
        band.AddText(post);
        band.AddText(line);
        band.AddText(name);
    }

    // Every bracketed variable of the report is resolved through Value.
    report_.GetValue = [this](const QString& name) { return Value(name); };
    // A count of -1 makes the layout leave the end of the records to CheckEOF alone.
    source_.First = [](RecordSource& src) { src.RecordCount = -1; };
    source_.CheckEOF = [this](RecordSource& src, bool& eof) {
        // An end already found stays found. The records are 0 .. Count-1; for example, Count 3
        // prints records 0, 1 and 2.
        eof = eof || src.RecNo >= document_.Count;
        if (eof) return;
        current_ = document_.Values ? document_.Values(src.RecNo) : ProtocolValues{};
        // The rows are fitted before the band is measured, so its geometry matches this protocol's
        // texts.
        FitRows();
    };
}

// This always returns a value, never empty, which is why FitRows can dereference it.
std::optional<QString> DecrProtocolReport::Value(const QString& name) const {
    return QString::fromStdString(
        DecrProtocolVariable(name.toStdString(), document_.Fields, current_, document_.Lang));
}

void DecrProtocolReport::FitRows() {
    Band& band = report_.Pages[0].Bands[0];
    // Objects: title, then a title cell and a value cell per row, then the
    // signature cells.
    double top = U(kProtocolTableTopMm);
    for (int r = 0; r < kTableRows; ++r) {
        TextObject& left = band.Objects[static_cast<std::size_t>(1 + 2 * r)];
        TextObject& right = band.Objects[static_cast<std::size_t>(2 + 2 * r)];
        // A row starts at its designed 10 mm and grows to the taller of its wrapped title and, in
        // growing rows only, its wrapped value. Both cells get the same height so their frames
        // line up.
        double height = U(kProtocolRowHeightMm);
        const auto needs = [](const TextObject& t, const QString& text) {
            return TextHeight(t.Font,
                              static_cast<int>(BreakLines(text, t.Font, t.Width, true).size()));
        };
        const QString variable = QString::fromLatin1(kRowVariables[r]);
        height = std::max(height, needs(left, *Value(variable + "Title")));
        if (kValueGrows[r]) height = std::max(height, needs(right, *Value(variable)));
        left.Top = right.Top = top;
        left.Height = right.Height = height;
        // Each row starts at the running top, so a taller row pushes every later row down.
        top += height;
    }
    // Shift is how far the table's end now lies below its designed end at 18 + 110 = 128 mm, and
    // it is never negative. For example, one row that needs 15 mm gives a 5 mm shift, moving the
    // signatures to 147 and 154.6 mm.
    const double shift = std::max(0.0, top - U(kProtocolTableTopMm + kTableRows * 10.0));
    for (std::size_t i = 1 + 2 * kTableRows; i < band.Objects.size(); ++i) {
        // Objects 23 to 25 belong to the first signature line and 26 to 28 to the second.
        const int s = static_cast<int>(i - 1 - 2 * kTableRows) / 3;
        band.Objects[i].Top = U(kSignatureTopMm[s]) + shift;
    }
    // Positions and the band height are recomputed from the design constants on each call, so one
    // protocol's growth does not carry over into the next.
    band.Height = U(kProtocolBandHeightMm) + shift;
}

} // namespace quorvel::report
