#pragma once
// What the signal and spectrum charts of the main window share: a plot whose
// bottom axis is always set by the program, horizontal panning with the right
// mouse button, navigation by wheel and keys, a pop-up menu that a right
// click opens (but not a right-button drag that panned the chart), copying
// the chart as an image and printing it through a print preview.

#include "app/window_settings.h"
#include "ui/charts/chart_navigation.h"

#include <qcustomplot.h>

#include <QPointer>
#include <QString>

class QMenu;
class QPrinter;

namespace quorvel {

class ChartBase : public QCustomPlot {
    Q_OBJECT
public:
    ChartBase(ChartType type, QWidget* parent = nullptr);

    ChartType Type() const { return type_; }

    // The visible part of the bottom axis.
    AxisRange Range() const;
    void SetRange(AxisRange r);
    // The full extent the navigation keeps to (0 … full).
    void SetFullExtent(double full) { full_ = full; }
    double FullExtent() const { return full_; }

    // Navigation: the wheel (delta > 0 forward; Ctrl zooms) and the keys.
    void Wheel(int delta, bool ctrl);
    void Home();
    void End();
    void PageUp();
    void PageDown();
    // Shows the whole extent; only with Ctrl, as on the keyboard.
    virtual void DefaultZoom(bool ctrl);
    // Share of the full band below which a spectrum chart stops zooming in.
    void SetMinZoomShare(double share) { minZoomShare_ = share; }
    double MinZoomShare() const { return minZoomShare_; }

    QString BottomTitle() const;
    // The whole left title. A chart too low for it shows only its unit (the
    // part after the last ", ") or, lower still, its start with an ellipsis,
    // rather than letters cut off at both ends.
    QString LeftTitle() const;
    void SetLeftTitle(const QString& title);
    void SetBottomTitle(const QString& title);

    QMenu* PopupMenu() const { return menu_; }

    // Draws the chart again once the window's pending work is done: the
    // several changes of one row selection give one picture, not one each,
    // and it is drawn in the same screen update as the tables beside it.
    void RequestReplot();

    // "Copy the graph (image)": the chart as a picture on the clipboard.
    void CopyImage();
    // Draws the chart with a title onto the printer's page at a print
    // resolution (PrintLayoutDpi).
    void RenderOnPrinter(QPrinter& printer, const QString& title, int resolution = -100);
    // "Printing a graph": a modal print preview; margins (in percent of the
    // page) and resolution are taken from and given back to `print`.
    void PrintWithPreview(const QString& title, PrintSettings& print);

signals:
    // Up pressed on a spectrum chart: the peak zoom (the panel knows the peak).
    void maxZoomRequested();
    // The visible range changed by the user (wheel, keys, panning).
    void rangeChangedByUser();
    // A right click without panning: the pop-up menu opens at globalPos.
    void popupRequested(const QPoint& globalPos);
    // The mouse moved over the chart (plot coordinates of the bottom axis,
    // inside = within the plotting rectangle); left: it left the chart.
    void cursorMoved(double x, bool inside);
    void cursorLeft();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Left axis from the data of the visible series.
    virtual void FitValueAxis() = 0;
    void ReplotAfterNavigation();
    // Sets the range and tells rangeChangedByUser when it changed.
    void Navigate(AxisRange r);

private:
    void ReplotIfPending();
    void FitLeftTitle();

    const ChartType type_;
    bool replotPending_ = false;
    QPointer<QWidget> watchedWindow_; // whose screen updates draw the chart
    double full_ = 0.0;
    double minZoomShare_ = kSpectrumMinShare;
    QMenu* menu_ = nullptr;
    QString leftTitle_;
    bool panned_ = false;
    bool menuDone_ = false;
    bool rightDown_ = false;
    QPoint pressPos_;
    AxisRange pressRange_;
};

// Dots per inch a printed chart is laid out in, from the stored print
// resolution: a negative value is a percentage of the screen's proportions
// (-100: text, lines and plot keep the proportions they have on a screen of
// screenDpi; -50: text and lines half as large, never finer than the
// printer); 0 and positive values, which the preview never writes, print as
// -100.
double PrintLayoutDpi(int resolution, double printerDpi, double screenDpi);

// Margins in percent of the page as a printer's page layout wants them.
QMarginsF PrintMarginsMm(const PrintSettings& print, const QSizeF& pageMm);
// And back, after the user may have changed them in the preview.
void StorePrintMargins(const QMarginsF& marginsMm, const QSizeF& pageMm, PrintSettings& print);

} // namespace quorvel
