#pragma once
// The report preview: the pages of a report with exactly these commands:
// print, export (BMP, JPEG, GIF, PDF, HTML, text), zoom, find, and page
// navigation (first, previous, page number, next, last). A long report is
// laid out page by page in the background of the event loop, so the first
// page shows at once.

#include "report/report_export.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;

namespace quorvel {

class ReportPageView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The report (with its record sources and callbacks) must outlive the
    // window. baseName names the default export files.
    ReportPreview(report::Report& model, const QString& baseName, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The pages laid out so far; the count is final once LayoutFinished().
    const report::PreparedReport& Pages() const;
    bool LayoutFinished() const;
    // Lays out the remaining pages at once.
    void FinishLayout();

    int CurrentPage() const { return current_; } // 0-based
    void ShowPage(int page);
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);

    // Finds text from the page after the last hit (or the current page) on,
    // wrapping round once; shows and marks the hit. False when not found.
    bool FindNext(const QString& text);

    // The default file name of an export format: base name + suffix.
    QString DefaultExportName(report::ExportFormat format) const;
    // Writes every page to path in the format of its extension; reports a
    // failure in a message box. True when written.
    bool ExportTo(const QString& path);
    // Prints every page on an already set-up printer.
    void PrintTo(QPrinter& printer);

    // The commands, by name: "Print", "Export", "Find", "First", "Prior",
    // "Next", "Last"; the zoom box, the find box and the page number box.
    QAction* Command(const QString& name) const;
    QComboBox* ZoomBox() const { return zoomBox_; }
    QLineEdit* FindBox() const { return findBox_; }
    QSpinBox* PageBox() const { return pageBox_; }
    QToolBar* ToolBar() const { return toolBar_; }

private:
    void LayoutSomePages();
    void UpdateNavigation();
    void PrintClicked();
    void ExportClicked();

    std::unique_ptr<report::LayoutSession> session_;
    QString baseName_;
    QToolBar* toolBar_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findBox_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ReportPageView* view_ = nullptr;
    QTimer* layoutTimer_ = nullptr;
    int current_ = 0;
    double zoom_ = 1.0;
    int findPage_ = -1; // page and text of the last hit
    int findText_ = -1;
};

} // namespace quorvel
