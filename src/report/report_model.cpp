/*
 * Holds the geometry and building helpers of the report model and the variable resolver. SizeMm
 * turns the stored paper size into the printed size for the orientation, and the unit widths build
 * on it. AddBand and AddPage return references into deques, which stay valid as more are added.
 * ResolveVariables scans a text for bracketed names and fills in the page number or the report's
 * callback value.
 */
#include "report/report_model.h"

namespace quorvel::report {

// Sorts the two sides first, so PaperMm may be given in either order: {297, 210} in Portrait still
// yields 210 × 297.
QSizeF Page::SizeMm() const {
    const double shortSide = std::min(PaperMm.width(), PaperMm.height());
    const double longSide = std::max(PaperMm.width(), PaperMm.height());
    return Orient == Orientation::Portrait ? QSizeF(shortSide, longSide)
                                           : QSizeF(longSide, shortSide);
}

// A4 portrait with margins 20 and 5 mm: 210 − 25 = 185 mm, times 96 / 25.4 ≈ 699.2 units.
double Page::PrintableWidthUnits() const {
    return MmToUnits(SizeMm().width() - MarginsMm.Left - MarginsMm.Right);
}

Band& Page::AddBand(BandKind kind, double height, bool stretch) {
    Band b;
    b.Kind = kind;
    b.Height = height;
    b.Stretch = stretch;
    Bands.push_back(std::move(b));
    return Bands.back();
}

const Band* Page::FindBand(BandKind kind) const {
    for (const Band& b : Bands)
        if (b.Kind == kind) return &b;
    return nullptr;
}

void Report::Clear() {
    Pages.clear();
    GetValue = nullptr;
}

Page& Report::AddPage() {
    Pages.emplace_back();
    return Pages.back();
}

// Pairs each '[' with the next ']'. An unmatched '[' ends the scan and the rest is copied as it
// is: "[a] [b" with a → "1" gives "1 [b". In "[[x]" the name is "[x".
QString ResolveVariables(const QString& text, const ValueCallback& getValue, int pageNumber) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf('[', i);
        if (open < 0) break;
        const qsizetype close = text.indexOf(']', open + 1);
        if (close < 0) break;
        out += QStringView(text).mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        std::optional<QString> value;
        // "[Page#]" never reaches the callback, and with pageNumber 0 it stays as written.
        // "[TotalPages#]" is always kept for DisplayLines to replace once the count is final.
        if (name == kPageNumberVariable) {
            if (pageNumber > 0) value = QString::number(pageNumber);
        } else if (name != kTotalPagesVariable && getValue) {
            value = getValue(name);
        }
        if (value)
            out += *value;
        else
            out += QStringView(text).mid(open, close - open + 1);
        i = close + 1;
    }
    out += QStringView(text).mid(i);
    return out;
}

} // namespace quorvel::report
