/*
 * Builds a top-level window around a SynthesisChart and draws the signal once in the constructor.
 * Four commands are added to the chart's pop-up menu from a table of object name, message and
 * member handler. MenuItem finds those commands again by object name. Errors in copying and
 * printing go to the exception reporter instead of leaving the handler.
 */
#include "ui/synthesis/synthesis_window.h"

#include "app/app_settings.h"
#include "app/window_settings.h"
#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

SynthesisWindow::SynthesisWindow(const SynthesisParam& param, const SynthesisSignal& signal,
                                 SettingsFile* settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
    setObjectName(QStringLiteral("frmSignalSyntesis"));
    // The window frees itself when closed, so a pointer a caller kept dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 420);
    chart_ = new SynthesisChart(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart_);

    struct Item {
        const char* name;
        int message;
        void (SynthesisWindow::*handler)();
    };
    // Each entry's name is what MenuItem searches for; renaming one here breaks the lookups in the
    // constructor and in togglePoints.
    const Item items[] = {
        {"itmCopyChart", msg::CopyChartImage, &SynthesisWindow::copyChartImage},
        {"itmCopyChartData", msg::CopyChartData, &SynthesisWindow::copyChartData},
        {"itmPrintChart", msg::PrintChart, &SynthesisWindow::printChart},
        {"itmPointsView", msg::ShowPoints, &SynthesisWindow::togglePoints},
    };
    for (const Item& item : items) {
        auto* a = new QAction(Q(Msg(item.message)), this);
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this, item.handler);
        chart_->PopupMenu()->addAction(a);
    }
    // Only this entry is a toggle, so it alone is made checkable. It starts unchecked, matching
    // the chart's markers, which the constructor leaves off.
    MenuItem("itmPointsView")->setCheckable(true); // unticked in every new window

    setWindowTitle(Q(param.Caption));
    chart_->SetLeftTitle(Q(param.AxisTitle));
    chart_->SetBottomTitle(Q(Msg(msg::TimeSecAxis)));
    chart_->Draw(signal);
}

QAction* SynthesisWindow::MenuItem(const char* name) const {
    return findChild<QAction*>(name);
}

void SynthesisWindow::copyChartImage() {
    try {
        chart_->CopyImage();
        Status().PrintStatusBarGeneral(Msg(msg::ChartCopied));
    } catch (...) {
        ReportException("SynthesisWindow", "copyChartImage");
    }
}

void SynthesisWindow::copyChartData() {
    try {
        QApplication::clipboard()->setText(Q(chart_->DataText()));
        Status().PrintStatusBarGeneral(Msg(msg::ChartDataCopied));
    } catch (...) {
        ReportException("SynthesisWindow", "copyChartData");
    }
}

void SynthesisWindow::printChart() {
    try {
        // Margins are loaded from and saved to the Graph section only when there is a settings
        // file. Without one the defaults are used, and whatever print holds afterwards is not
        // stored.
        PrintSettings print =
            settings_ ? LoadPrintSettings(*settings_, kSectionGraph) : PrintSettings{};
        chart_->PrintWithPreview(chart_->LeftTitle(), print);
        if (settings_) SavePrintSettings(*settings_, kSectionGraph, print);
    } catch (...) {
        ReportExceptionInLanguage("SynthesisWindow", "printChart");
    }
}

void SynthesisWindow::togglePoints() {
    // The tick is set from the chart's state, not flipped on its own, so menu and markers stay
    // matched.
    chart_->SetPointMarkers(!chart_->PointMarkers());
    MenuItem("itmPointsView")->setChecked(chart_->PointMarkers());
}

} // namespace quorvel
