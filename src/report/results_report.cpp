/*
 * Builds the report model for one result table: a title band with heading and creation line, a
 * page header of column titles, a master data band of variable cells and a footer with the page
 * counter. The constructor wires source_ and report_.GetValue to lambdas that capture this, which
 * is why the object may not be copied or moved. The data band's records are the rows of range_,
 * and each "[n]" or "[Ci]" cell is answered by Value for the current RecNo. The free functions
 * choose the row range, scale the column widths and build the localized title, creation and status
 * texts.
 */
#include "report/results_report.h"

#include "core/messages.h"
#include "core/program_texts.h"

namespace quorvel::report {

namespace {

// Relative widths of columns 0..5 and the comment column for the automatic
// column width option.
constexpr std::array<int, kTableColumns> kAutoWidths = {24, 18, 15, 15, 15, 30};
constexpr int kAutoCommentWidth = 60;
// Floor for widths taken from the table, applied before scaling, so a zero-width column still gets
// a share.
constexpr int kMinColumnWidth = 20;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Cells are 20 units high, centred, wrapped and framed on all sides. MaxHeight makes every cell of
// a row grow to the tallest one, so the row's frames line up.
TextObject TableCell(int left, int width, const QString& text, double pointSize, bool bold) {
    TextObject t;
    t.Left = left;
    t.Top = 0;
    t.Width = width;
    t.Height = 20;
    t.Text = text;
    t.Font.Family = QStringLiteral("Arial");
    t.Font.PointSize = pointSize;
    t.Font.Bold = bold;
    t.Horizontal = HAlign::Center;
    t.Vertical = VAlign::Center;
    t.WordWrap = true;
    t.Stretch = StretchMode::MaxHeight;
    t.Border = Frame::All();
    return t;
}

} // namespace

// Grid row 0 is the header, so the whole table is rows 1 .. gridRowCount − 1: gridRowCount 5 gives
// {1, 4}. A confirmed selection from 3 to 6 gives {3, 4}. Without a callback the whole table
// prints.
RowRange ChooseRowRange(int gridRowCount, int selectionTop, int selectionBottom,
                        const std::function<bool()>& askSelectedBlock) {
    const RowRange whole{1, std::max(0, gridRowCount - 1)};
    if (selectionTop == selectionBottom) return whole;
    if (!askSelectedBlock || !askSelectedBlock()) return whole;
    return RowRange{selectionTop, selectionBottom - selectionTop + 1};
}

// Auto widths sum to 117, and the comment column brings this to 177. On A4 portrait (≈793.7 units)
// f is 693, so column 0 becomes 24 × 693 / 177 = 93 and the comment column 234. Without auto
// width, the comment column is a third of the six clamped widths.
std::vector<int> ReportColumnWidths(const std::array<int, kTableColumns>& tableWidths,
                                    bool autoWidth, bool addComments, double pageWidth) {
    std::vector<int> widths;
    for (int i = 0; i < kTableColumns; ++i)
        widths.push_back(autoWidth ? kAutoWidths[i] : std::max(tableWidths[i], kMinColumnWidth));
    if (addComments) {
        int sum = 0;
        for (int w : widths)
            sum += w;
        widths.push_back(autoWidth ? kAutoCommentWidth : sum / 3);
    }
    long long sum = 0;
    for (int w : widths)
        sum += w;
    // Each scaled width is truncated again, so the total may fall a few units short of f.
    const long long f = static_cast<long long>(pageWidth - 100);
    for (int& w : widths)
        w = static_cast<int>(w * f / sum);
    return widths;
}

QString ResultsReportTitle(ResultKind kind, Lang lang) {
    return QString::fromStdString(ProgramTextIn(
        kind == ResultKind::Reg ? ptext::RegResultsReportTitle : ptext::MeasResultsReportTitle,
        lang));
}

QString CreationText(const QDateTime& when, Lang lang) {
    // Russian puts the day first, the other languages the year. The leading space separates the
    // localized label from the date.
    const QString format = lang == Lang::Russian ? QStringLiteral(" d.MM.yyyy, h:mm")
                                                 : QStringLiteral(" yyyy.MM.dd, h:mm");
    return '(' + Q(MainWindowTextIn(wtext::ReportCreated, lang)) + when.toString(format) + ')';
}

QString ReportStatusText(const QString& baseName, const QString& tabCaption, Lang lang) {
    return Q(MainWindowTextIn(wtext::ReportOnProject, lang)) + baseName +
           Q(MainWindowTextIn(wtext::ReportTabSeparator, lang)) + tabCaption + '"';
}

ResultsReport::ResultsReport(ResultsTable table, ResultsReportOptions options, RowRange range)
    : table_(std::move(table)), options_(std::move(options)), range_(range) {
    // First is what hands the engine its RecordCount, so a range of 0 rows prints no record.
    source_.First = [this](RecordSource& s) { s.RecordCount = range_.RowCount; };
    source_.CheckEOF = [this](RecordSource& s, bool& eof) {
        // Keeps an end the engine has already seen and adds its own at RowCount.
        eof = eof || s.RecNo >= range_.RowCount;
    };
    report_.GetValue = [this](const QString& name) { return Value(name); };

    Page& page = report_.AddPage();
    page.Orient = Orientation::Portrait;
    page.MarginsMm = {20, 10, 5, 10};
    // With margins 20 and 5 mm on A4 this truncates 699.2 to 699 units.
    const int bandWidth = static_cast<int>(page.PrintableWidthUnits());

    Band& title = page.AddBand(BandKind::ReportTitle, 30, true);
    title.Name = QStringLiteral("ReportTitle1");
    TextObject heading;
    heading.Top = 0;
    heading.Width = bandWidth;
    heading.Height = 25;
    heading.Text = ResultsReportTitle(options_.Kind, options_.Lang);
    heading.Font.PointSize = 14;
    heading.Font.Bold = true;
    heading.Horizontal = HAlign::Center;
    heading.Vertical = VAlign::Center;
    title.AddText(heading);
    TextObject created;
    created.Top = 25;
    created.Width = bandWidth;
    created.Height = 20;
    created.Font.PointSize = 9;
    created.Horizontal = HAlign::Center;
    created.Text = CreationText(options_.Created, options_.Lang);
    if (options_.AddProjectComment) {
        // Through a variable, so that brackets typed in the comment print as
        // typed instead of being taken for variables.
        created.Text += QStringLiteral("\n[ProjectComment]");
        created.WordWrap = true;
        // ActualHeight lets a long comment push the stretchable title band down.
        created.Stretch = StretchMode::ActualHeight;
    }
    title.AddText(created);

    // pageWidth is the paper's full width; ReportColumnWidths takes 100 units off it.
    widths_ = ReportColumnWidths(table_.ColumnWidths, options_.AutoWidth, options_.AddComments,
                                 page.WidthUnits());
    Band& header = page.AddBand(BandKind::PageHeader, 20, true);
    Band& data = page.AddBand(BandKind::MasterData, 20, true);
    data.Source = &source_;
    int left = 0;
    // There are six widths, or seven with comments. Index 6 is the comment column and shows
    // "[Ci]"; columns 0..5 show "[0]".."[5]".
    for (size_t i = 0; i < widths_.size(); ++i) {
        const bool comment = i == kTableColumns;
        const QString headerText =
            comment ? Q(MsgIn(msg::Comment, options_.Lang)) : table_.Titles[i];
        header.AddText(TableCell(left, widths_[i], headerText, 9, true));
        const QString variable = comment ? QStringLiteral("[Ci]") : QStringLiteral("[%1]").arg(i);
        data.AddText(TableCell(left, widths_[i], variable, 10, false));
        left += widths_[i];
    }

    Band& footer = page.AddBand(BandKind::PageFooter, 20);
    TextObject pages;
    // Spans exactly the table's width, so the counter is centred under the table.
    pages.Width = left;
    pages.Height = 20;
    pages.Font.Bold = true;
    pages.Horizontal = HAlign::Center;
    pages.Vertical = VAlign::Center;
    pages.Text = QStringLiteral("[Page#] / [TotalPages#]");
    footer.AddText(pages);
}

std::optional<QString> ResultsReport::Value(const QString& name) const {
    if (name == QLatin1String("ProjectComment")) return options_.ProjectComment;
    // The table row is the range's first row plus the 0-based record: FirstRow 3 and RecNo 2 give
    // row 5. Comments take a 0-based result index, here 4.
    const int tableRow = range_.FirstRow + source_.RecNo;
    if (name == QLatin1String("Ci")) {
        // Without a comment callback the cell prints empty rather than "[Ci]".
        if (!table_.CommentText) return QString();
        return table_.CommentText(tableRow - 1);
    }
    bool ok = false;
    const int column = name.toInt(&ok);
    // Only the single characters 0..5 name cells. "6", "10" and "-1" fall through to nullopt and
    // stay as written.
    if (ok && name.size() == 1 && column >= 0 && column < kTableColumns) {
        // Rows outside the grid print empty.
        if (!table_.CellText || tableRow < 1 || tableRow >= table_.GridRowCount) return QString();
        return table_.CellText(tableRow, column);
    }
    return std::nullopt;
}

} // namespace quorvel::report
