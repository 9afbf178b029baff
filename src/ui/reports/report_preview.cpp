/*
 * Runs a modal preview over a LayoutSession: the constructor lays out the first page, and a
 * zero-interval timer lays out more in slices while the dialog is open. Showing, finding, printing
 * and exporting read the session's PreparedReport through Pages. Find, Last, print and export
 * finish the layout first. UpdateNavigation keeps the page box, count label and four navigation
 * commands in step with current_ and the layout's progress; Command finds those commands again by
 * object name.
 */
#include "ui/reports/report_preview.h"

#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "report/page_painter.h"
#include "report/report_export.h"
#include "ui/reports/report_page_view.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString T(ptext::Id id) {
    return QString::fromStdString(ProgramText(id));
}

// Time given to layout per turn of the event loop, so that the window stays
// responsive while a long report is laid out.
constexpr int kLayoutSliceMs = 40;

// Zoom factors offered in the box; index 2 (100%) is chosen at start.
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0};

// ExportClicked maps a selected filter back to its format by its index in kExportFilters, so the
// table order matters.
struct ExportFilter {
    report::ExportFormat format;
    ptext::Id name;
    const char* pattern;
};

// The six export filters the preview offers, in their order.
const ExportFilter kExportFilters[] = {
    {report::ExportFormat::Pdf, ptext::PdfFileFilter, "*.pdf"},
    {report::ExportFormat::Bmp, ptext::BmpImageFilter, "*.bmp"},
    {report::ExportFormat::Jpeg, ptext::JpegImageFilter, "*.jpg"},
    {report::ExportFormat::Gif, ptext::GifImageFilter, "*.gif"},
    {report::ExportFormat::Html, ptext::HtmlDocumentFilter, "*.html"},
    {report::ExportFormat::Text, ptext::TextFileFilter, "*.txt"},
};

} // namespace

ReportPreview::ReportPreview(report::Report& model, const QString& baseName, QWidget* parent)
    : QDialog(parent), session_(std::make_unique<report::LayoutSession>(model)),
      baseName_(baseName) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(T(ptext::PreviewTitle));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 800);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("PreviewToolBar"));
    // Every toolbar action gets an object name, which Command later uses to find it.
    auto command = [this](const char* name, const QString& caption) {
        QAction* a = toolBar_->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(command("Print", T(ptext::Print)), &QAction::triggered, this,
            &ReportPreview::PrintClicked);
    connect(command("Export", T(ptext::Export)), &QAction::triggered, this,
            &ReportPreview::ExportClicked);
    toolBar_->addSeparator();

    zoomBox_ = new QComboBox(toolBar_);
    zoomBox_->setObjectName(QStringLiteral("Zoom"));
    zoomBox_->setToolTip(T(ptext::Zoom));
    for (double z : kZoomSteps)
        zoomBox_->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    zoomBox_->setCurrentIndex(2);
    toolBar_->addWidget(zoomBox_);
    // The item's data is the factor; SetZoom reselects it with signals blocked, so no loop arises.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { SetZoom(zoomBox_->itemData(i).toDouble()); });
    toolBar_->addSeparator();

    findBox_ = new QLineEdit(toolBar_);
    findBox_->setObjectName(QStringLiteral("FindText"));
    findBox_->setPlaceholderText(T(ptext::Find));
    findBox_->setMaximumWidth(180);
    toolBar_->addWidget(findBox_);
    QAction* find = command("Find", T(ptext::Find));
    connect(find, &QAction::triggered, this, [this] { FindNext(findBox_->text()); });
    connect(findBox_, &QLineEdit::returnPressed, find, &QAction::trigger);
    toolBar_->addSeparator();

    connect(command("First", QStringLiteral("|<")), &QAction::triggered, this,
            [this] { ShowPage(0); });
    connect(command("Prior", QStringLiteral("<")), &QAction::triggered, this,
            [this] { ShowPage(current_ - 1); });
    pageBox_ = new QSpinBox(toolBar_);
    pageBox_->setObjectName(QStringLiteral("PageNumber"));
    pageBox_->setRange(1, 1);
    toolBar_->addWidget(pageBox_);
    pageCount_ = new QLabel(toolBar_);
    pageCount_->setObjectName(QStringLiteral("PageCount"));
    toolBar_->addWidget(pageCount_);
    // UpdateNavigation sets the box with signals blocked, so only a user change differing from
    // current_ moves the page. Example: current_ 0 and value 3 show page index 2.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != current_) ShowPage(v - 1);
    });
    connect(command("Next", QStringLiteral(">")), &QAction::triggered, this,
            [this] { ShowPage(current_ + 1); });
    // The last page is known only once all pages are laid out.
    connect(command("Last", QStringLiteral(">|")), &QAction::triggered, this, [this] {
        FinishLayout();
        ShowPage(Pages().TotalPages() - 1);
    });

    view_ = new ReportPageView;
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PreviewScroll"));
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(scroll_);

    // The first page at once; the rest while the window is shown.
    session_->Step();
    layoutTimer_ = new QTimer(this);
    layoutTimer_->setInterval(0);
    connect(layoutTimer_, &QTimer::timeout, this, &ReportPreview::LayoutSomePages);
    if (!session_->Finished()) layoutTimer_->start();
    ShowPage(0);
}

ReportPreview::~ReportPreview() = default;

const report::PreparedReport& ReportPreview::Pages() const {
    return session_->Result();
}

bool ReportPreview::LayoutFinished() const {
    return session_->Finished();
}

void ReportPreview::LayoutSomePages() {
    QElapsedTimer clock;
    clock.start();
    // The time is checked after each step, so one long step can run past the slice.
    while (!session_->Finished() && clock.elapsed() < kLayoutSliceMs)
        session_->Step();
    if (session_->Finished()) layoutTimer_->stop();
    // Pages may have moved in memory as the list grew.
    view_->SetPage(&Pages().Pages[current_], Pages().TotalPages());
    // The count label and Next/Last follow the growing page count.
    UpdateNavigation();
}

void ReportPreview::FinishLayout() {
    while (!session_->Finished())
        session_->Step();
    // The guards allow a call when no timer exists or no page has been laid out.
    if (layoutTimer_) layoutTimer_->stop();
    if (view_ && !Pages().Pages.empty())
        view_->SetPage(&Pages().Pages[current_], Pages().TotalPages());
    UpdateNavigation();
}

void ReportPreview::ShowPage(int page) {
    const int count = Pages().TotalPages();
    if (count == 0) return;
    // Example: with 7 pages, a request for -1 shows page 0 and 9 shows page 6.
    current_ = std::clamp(page, 0, count - 1);
    view_->SetPage(&Pages().Pages[current_], count);
    // The find mark is kept only on the page of the last hit.
    if (findPage_ != current_) view_->SetMark({});
    scroll_->verticalScrollBar()->setValue(0);
    UpdateNavigation();
}

void ReportPreview::UpdateNavigation() {
    const int count = Pages().TotalPages();
    const QSignalBlocker block(pageBox_);
    pageBox_->setRange(1, std::max(count, 1));
    pageBox_->setValue(current_ + 1);
    // The ellipsis shows while more pages may still come. Example: 3 pages of an unfinished layout
    // read " / 3… ".
    pageCount_->setText(Pages().Finished ? QStringLiteral(" / %1 ").arg(count)
                                         : QStringLiteral(" / %1… ").arg(count));
    Command("First")->setEnabled(current_ > 0);
    Command("Prior")->setEnabled(current_ > 0);
    Command("Next")->setEnabled(current_ + 1 < count);
    // Last stays enabled while layout runs, since it finishes the layout first.
    Command("Last")->setEnabled(current_ + 1 < count || !Pages().Finished);
}

void ReportPreview::SetZoom(double zoom) {
    zoom_ = zoom;
    view_->SetZoom(zoom);
    // findData matches the exact factor; a zoom not among kZoomSteps leaves the box unchanged.
    const int index = zoomBox_->findData(zoom);
    if (index >= 0 && index != zoomBox_->currentIndex()) {
        const QSignalBlocker block(zoomBox_);
        zoomBox_->setCurrentIndex(index);
    }
}

bool ReportPreview::FindNext(const QString& text) {
    if (text.isEmpty()) return false;
    FinishLayout();
    const report::PreparedReport& r = Pages();
    const int pages = r.TotalPages();
    // With no earlier hit the search starts at the top of the current page; after a hit it resumes
    // at the next text on that page.
    int page = findPage_ >= 0 ? findPage_ : current_;
    int from = findPage_ >= 0 ? findText_ + 1 : 0;
    // Every page once, starting after the last hit, then the rest of the
    // page of the last hit.
    for (int visited = 0; visited <= pages; ++visited) {
        const auto& texts = r.Pages[page].Texts;
        for (int i = from; i < static_cast<int>(texts.size()); ++i) {
            // Texts are matched as displayed with the total page count, ignoring case.
            if (!texts[i].DisplayText(pages).contains(text, Qt::CaseInsensitive)) continue;
            findPage_ = page;
            findText_ = i;
            ShowPage(page);
            view_->SetMark(texts[i].Rect);
            // Rect is in report units, so its centre is scaled by the zoom for the scroll area.
            scroll_->ensureVisible(qRound(texts[i].Rect.center().x() * zoom_),
                                   qRound(texts[i].Rect.center().y() * zoom_));
            return true;
        }
        page = (page + 1) % pages;
        from = 0;
    }
    // No hit: the search position and mark are cleared, so the next search starts on the current
    // page.
    findPage_ = -1;
    findText_ = -1;
    view_->SetMark({});
    return false;
}

QString ReportPreview::DefaultExportName(report::ExportFormat format) const {
    return baseName_ + report::DefaultSuffix(format);
}

bool ReportPreview::ExportTo(const QString& path) {
    FinishLayout();
    QString error;
    // ExportReport is given only the path, so its suffix must name the format; ExportClicked adds
    // one when missing.
    if (report::ExportReport(Pages(), path, &error)) return true;
    ShowMessage(error.toStdString(), PromptIcon::Error);
    return false;
}

void ReportPreview::PrintTo(QPrinter& printer) {
    FinishLayout();
    const report::PreparedReport& r = Pages();
    QPainter painter;
    if (!painter.begin(&printer)) return;
    const int total = r.TotalPages();
    const double dpi = printer.resolution();
    for (int i = 0; i < total; ++i) {
        if (i > 0) printer.newPage();
        // The page is drawn from the paper's corner: the printer's own margin
        // is taken off the origin.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF area = printer.pageRect(QPrinter::DevicePixel);
        painter.save();
        // Example: paper at 0,0 and page area at 50,60 translate by -50,-60, so the page's origin
        // falls on the paper's corner.
        painter.translate(paper.left() - area.left(), paper.top() - area.top());
        report::PaintPageScaled(painter, r.Pages[i], total, dpi / report::kUnitsPerInch, dpi);
        painter.restore();
    }
    painter.end();
}

void ReportPreview::PrintClicked() {
    QPrinter printer(QPrinter::HighResolution);
    // The page size comes from the first prepared page, when there is one.
    printer.setFullPage(true);
    if (!Pages().Pages.empty()) {
        const QSizeF mm = Pages().Pages.front().SizeMm;
        printer.setPageSize(QPageSize(mm, QPageSize::Millimeter));
    }
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(printer);
}

void ReportPreview::ExportClicked() {
    QStringList filters;
    for (const ExportFilter& f : kExportFilters)
        filters << T(f.name) + QStringLiteral(" (%1)").arg(QLatin1String(f.pattern));
    QString selected = filters.front();
    QFileDialog dialog(this, T(ptext::Export));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectFile(DefaultExportName(report::ExportFormat::Pdf));
    // Changing the filter swaps the proposed name's suffix; the lambda holds its own copy of the
    // filter list.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, filters, this](const QString& f) {
                const int i = static_cast<int>(filters.indexOf(f));
                if (i >= 0) dialog.selectFile(DefaultExportName(kExportFilters[i].format));
            });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString path = dialog.selectedFiles().front();
    const int i = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    // A path with no known suffix gets the selected filter's suffix. Example: "report" with the
    // PDF filter gets the PDF suffix appended.
    if (report::FormatForPath(path) == report::ExportFormat::Unknown && i >= 0)
        path += report::DefaultSuffix(kExportFilters[i].format);
    ExportTo(path);
}

QAction* ReportPreview::Command(const QString& name) const {
    // Only the toolbar's direct children are searched, by the names the constructor's command
    // lambda gave them.
    return toolBar_->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

} // namespace quorvel
