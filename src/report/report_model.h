#pragma once
// The report model: pages with paper size and margins, bands that flow down
// the page, text objects inside the bands, a record source that drives the
// master data band and a value callback that resolves "[variables]".
//
// Lengths inside a page are report units, 96 per inch (the pixels of a
// 96-dpi screen); paper sizes and margins are millimetres. A report is
// built once, then laid out (report_layout.h) and rendered or written.

#include <QSizeF>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::report {

constexpr double kUnitsPerInch = 96.0;
constexpr double kMmPerInch = 25.4;
inline double MmToUnits(double mm) {
    return mm * kUnitsPerInch / kMmPerInch;
}
inline double UnitsToMm(double units) {
    return units * kMmPerInch / kUnitsPerInch;
}

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// How a text object's height follows its text.
enum class StretchMode {
    None,         // keeps its designed height; text beyond it is clipped
    ActualHeight, // grows downwards to fit its text
    MaxHeight,    // grows to fit its text and then to the bottom of the tallest in the band
};

// Line widths of the four sides in report units; 0 draws no line.
struct Frame {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    static Frame All(double width = 1.0) { return {width, width, width, width}; }
    static Frame BottomOnly(double width = 1.0) { return {0, 0, 0, width}; }
    bool Any() const { return Left > 0 || Top > 0 || Right > 0 || Bottom > 0; }
};

struct FontSpec {
    QString Family = QStringLiteral("Arial"); // "Arial" is drawn with a metric-compatible free font
    double PointSize = 10.0;
    bool Bold = false;
};

struct TextObject {
    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0; // report units, from the band's top left
    QString Text;                                    // may hold "[variables]"
    FontSpec Font;
    HAlign Horizontal = HAlign::Left;
    VAlign Vertical = VAlign::Top;
    bool WordWrap = false;
    StretchMode Stretch = StretchMode::None;
    Frame Border;
};

// The records behind a master data band. The engine sets RecNo to 0, calls
// First, and before each record asks CheckEOF; `eof` arrives true when the
// engine itself sees the end (RecordCount reached) and the callback may set
// or clear it. Without a CheckEOF callback and without a RecordCount the band
// prints no record.
struct RecordSource {
    std::function<void(RecordSource&)> First;
    std::function<void(RecordSource&, bool& eof)> CheckEOF;
    int RecordCount = -1; // -1: the callbacks alone decide the end
    int RecNo = 0;        // current record, 0-based
};

enum class BandKind { ReportTitle, PageHeader, MasterData, PageFooter };

struct Band {
    BandKind Kind = BandKind::MasterData;
    QString Name;
    double Height = 0;              // report units
    bool Stretch = false;           // grows to hold its stretched texts
    bool StartNewPage = false;      // master data: every record after the first begins a page
    RecordSource* Source = nullptr; // master data only; owned by the caller
    std::deque<TextObject> Objects; // a deque: references stay valid as texts are added

    TextObject& AddText(const TextObject& t) {
        Objects.push_back(t);
        return Objects.back();
    }
};

enum class Orientation { Portrait, Landscape };

struct Margins {
    double Left = 10, Top = 10, Right = 10, Bottom = 10; // millimetres
};

struct Page {
    QSizeF PaperMm{210.0, 297.0}; // portrait width × height; A4 unless set
    Orientation Orient = Orientation::Portrait;
    Margins MarginsMm;
    std::deque<Band> Bands; // references stay valid as bands are added

    // Paper size as printed (orientation applied), in millimetres and units.
    QSizeF SizeMm() const;
    double WidthUnits() const { return MmToUnits(SizeMm().width()); }
    double HeightUnits() const { return MmToUnits(SizeMm().height()); }
    // Width between the left and right margins, in units.
    double PrintableWidthUnits() const;

    Band& AddBand(BandKind kind, double height, bool stretch = false);
    const Band* FindBand(BandKind kind) const;
};

// Resolves one variable name (without the brackets). Returning nothing leaves
// "[name]" in the text as written.
using ValueCallback = std::function<std::optional<QString>(const QString& name)>;

struct Report {
    QString Name; // base of default export file names
    std::deque<Page> Pages;
    ValueCallback GetValue;

    void Clear();
    Page& AddPage();
};

// Names the engine resolves itself.
inline const QString kPageNumberVariable = QStringLiteral("Page#");
inline const QString kTotalPagesVariable = QStringLiteral("TotalPages#");

// Replaces every "[name]" of text by the callback's value; "[Page#]" by
// pageNumber when it is > 0. "[TotalPages#]" and unresolved names stay.
QString ResolveVariables(const QString& text, const ValueCallback& getValue, int pageNumber);

} // namespace quorvel::report
