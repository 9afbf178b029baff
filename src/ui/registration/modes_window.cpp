/*
 * A separate window finds vibration modes in one registration. It uses the channels that have
 * samples and runs FindModes on a Welch plan in a worker thread. The window shows the
 * singular-value spectra, a table of modes, and the bell and decay plots of the selected mode. The
 * worker and the window thread share abort_, done_, total_ and finished_. A 100 ms timer reads the
 * progress from them. Finished is queued back to the window thread and stores the result. Every
 * Compute first calls Stop, which joins any earlier worker. The user can toggle peaks by clicking,
 * pick one mode per axis for the protocol, and copy, export or print.
 */
#include "ui/registration/modes_window.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "dsp/cell_format.h"
#include "dsp/number_format.h"
#include "ui/charts/chart_page_margins.h"
#include "ui/common/window_size_memory.h"
#include "ui/reports/decr_protocol_window.h"
#include "ui/tables/grid_look.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {
namespace {

// Settings section keeping the window's size.
constexpr const char* kSizeSection = "FormModes";

QString T(ptext::Id id) {
    return QString::fromStdString(ProgramText(id));
}

// Values that are NaN or infinite print as "-" rather than as a number.
QString Num(double v, const char* pattern) {
    return std::isfinite(v) ? QString::fromStdString(FormatNumber(v, pattern))
                            : QStringLiteral("-");
}

// Pixels around a click within which a peak is taken or removed.
constexpr double kClickPixels = 6.0;

// Singular-value graph i takes colour i mod 4. The first colour is also used for the bell and for
// the correlation curve.
const QColor kSeriesColours[] = {QColor(0, 0, 200), QColor(200, 0, 0), QColor(0, 140, 0),
                                 QColor(160, 0, 160)};

QCustomPlot* NewPlot(QWidget* parent) {
    auto* plot = new QCustomPlot(parent);
    plot->setMinimumHeight(160);
    // Clearing the interactions keeps the plots from panning or zooming. The mousePress signal
    // still arrives, and the spectra plot uses it to toggle peaks.
    plot->setInteractions({});
    return plot;
}

// Returns the smallest Count among the listed channels, so every channel span covers the same
// samples. For example, counts of 5000 and 4800 give 4800. An empty list gives 0.
std::size_t AvailableSamples(const RegSamples& samples, const std::vector<int>& channels) {
    std::size_t n = 0;
    bool first = true;
    for (int k : channels) {
        n = first ? samples[k - 1].Count : std::min(n, samples[k - 1].Count);
        first = false;
    }
    return n;
}

} // namespace

QString ModesCommandText() {
    return T(ptext::Modes);
}

QString ModesCommandHint() {
    return T(ptext::ModesHint);
}

// Converts a view range in seconds to a first sample and a count, both clamped to [0, count]. For
// example, a period of 0.5 with min 1 and max 3.2 gives first = 2 and last = ceil(6.4) = 7, so the
// result is {2, 5}. A non-positive period, an empty count or a non-increasing range gives the
// whole stretch {0, count}.
std::pair<std::size_t, std::size_t> StretchOfView(double min, double max, double samplePeriod,
                                                  std::size_t count) {
    if (!(samplePeriod > 0) || count == 0 || !(max > min)) return {0, count};
    const double first = std::clamp(std::floor(min / samplePeriod), 0.0, double(count));
    const double last = std::clamp(std::ceil(max / samplePeriod), first, double(count));
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)};
}

ModesWindow::ModesWindow(ModesOpening opening, QWidget* parent)
    : QWidget(parent, Qt::Window), opening_(std::move(opening)) {
    // Closing does not delete the window, so the object and its last result outlive the close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Channels are kept in ascending order. Shape index i of a mode belongs to channel
    // channels_[i], and ShapeMaxIndex relies on this mapping.
    for (int k = 1; k <= kChannelCount; ++k)
        if (opening_.Header.HasChannel(k) && opening_.Source.Samples[k - 1].Count > 0)
            channels_.push_back(k);
    BuildControls();
    Retranslate();
    RestoreWindowSize(*this, opening_.Settings, kSizeSection, QSize(1000, 760));
    // The computation starts as soon as the window is built.
    Compute();
}

ModesWindow::~ModesWindow() {
    // Joining the worker here keeps it from writing into the atomics or the window after
    // destruction.
    Stop();
}

void ModesWindow::closeEvent(QCloseEvent* event) {
    StoreWindowSize(*this, opening_.Settings, kSizeSection);
    QWidget::closeEvent(event);
}

void ModesWindow::BuildControls() {
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    info_ = new QLabel(this);
    info_->setObjectName("lblModesInfo");
    linesLabel_ = new QLabel(this);
    lines_ = new QComboBox(this);
    lines_->setObjectName("cbModesLines");
    countLabel_ = new QLabel(this);
    count_ = new QSpinBox(this);
    count_->setObjectName("seModesCount");
    count_->setRange(1, 12);
    count_->setValue(kDefaultModeCount);
    compute_ = new QPushButton(this);
    stop_ = new QPushButton(this);
    progress_ = new QProgressBar(this);
    // The bar counts in tenths of a percent; the timer maps done/total onto 0..1000.
    progress_->setRange(0, 1000);
    progress_->setMaximumWidth(200);
    top->addWidget(linesLabel_);
    top->addWidget(lines_);
    top->addWidget(countLabel_);
    top->addWidget(count_);
    top->addWidget(compute_);
    top->addWidget(stop_);
    top->addWidget(progress_);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(info_);

    const std::size_t available = AvailableSamples(opening_.Source.Samples, channels_);
    // Uses Length if it was given, otherwise the rest after Start. The min stops the subtraction
    // from wrapping when Start is past the available samples; for example, 5000 available with a
    // start of 6000 gives 0.
    const std::size_t length =
        opening_.Length > 0 ? opening_.Length : available - std::min(available, opening_.Start);
    const int chosen = DefaultWelchLineCount(length, kModesMinSegments);
    for (int n : kWelchLineCounts) {
        // Only line counts that yield at least one Welch segment are offered. The first count is
        // always kept so the list is never empty. If the chosen default is skipped, the first
        // added entry stays current.
        if (WelchSegmentCount(length, WelchFftSize(n)) == 0 && n != kWelchLineCounts[0]) continue;
        lines_->addItem(QString::number(n), n);
        if (n == chosen) lines_->setCurrentIndex(lines_->count() - 1);
    }

    auto* split = new QSplitter(Qt::Vertical, this);
    spectra_ = NewPlot(split);
    spectra_->setObjectName("ChartModesSpectra");
    spectra_->yAxis->setScaleType(QCPAxis::stLogarithmic);
    spectra_->yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    // The log axes label ticks as powers of ten with no mantissa digits.
    spectra_->yAxis->setNumberFormat("eb");
    spectra_->yAxis->setNumberPrecision(0);
    connect(spectra_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            TogglePeakAt(spectra_->xAxis->pixelToCoord(e->pos().x()));
    });
    table_ = new QTableWidget(split);
    table_->setObjectName("sgModes");
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    connect(table_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SelectMode(row); });
    auto* lower = new QWidget(split);
    auto* lowerRow = new QHBoxLayout(lower);
    lowerRow->setContentsMargins(0, 0, 0, 0);
    bell_ = NewPlot(lower);
    bell_->setObjectName("ChartModeBell");
    bell_->yAxis->setScaleType(QCPAxis::stLogarithmic);
    bell_->yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    bell_->yAxis->setNumberFormat("eb");
    bell_->yAxis->setNumberPrecision(0);
    decay_ = NewPlot(lower);
    decay_->setObjectName("ChartModeDecay");
    lowerRow->addWidget(bell_);
    lowerRow->addWidget(decay_);
    // The splitter shares height 3:1:2 between the spectra, the table and the bell/decay row.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 2);
    column->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    for (int a = 0; a < 3; ++a) {
        axisLabel_[a] = new QLabel(this);
        axisMode_[a] = new QComboBox(this);
        axisMode_[a]->setObjectName(QString("cbModeAxis%1").arg(QChar("XYZ"[a])));
        axisMode_[a]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        bottom->addWidget(axisLabel_[a]);
        bottom->addWidget(axisMode_[a]);
    }
    protocol_ = new QPushButton(this);
    protocol_->setObjectName("btnModesProtocol");
    copy_ = new QPushButton(this);
    export_ = new QPushButton(this);
    print_ = new QPushButton(this);
    bottom->addWidget(protocol_);
    bottom->addStretch(1);
    bottom->addWidget(copy_);
    bottom->addWidget(export_);
    bottom->addWidget(print_);
    column->addLayout(bottom);

    connect(compute_, &QPushButton::clicked, this, [this] { Compute(); });
    // Stop only raises the flag. The worker sees it through control.Abort and then reports Aborted
    // to Finished.
    connect(stop_, &QPushButton::clicked, this, [this] { abort_ = true; });
    connect(protocol_, &QPushButton::clicked, this, [this] { ShowProtocol(); });
    connect(copy_, &QPushButton::clicked, this, [this] { CopyTable(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    connect(export_, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, export_->text(), QString(),
                                                          QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty() && !ExportCsv(path))
            ShowMessage(Msg(msg::CannotSaveFile) + path.toStdString(), PromptIcon::Error);
    });
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        const std::size_t total = total_.load();
        // For example, 30 of 120 segments done gives 250. A total of 0 shows an empty bar.
        progress_->setValue(total ? static_cast<int>(1000 * done_.load() / total) : 0);
    });
}

void ModesWindow::Retranslate() {
    setWindowTitle(
        T(ptext::Modes) + " - " +
        QString::fromStdString(DateText(opening_.Header) + ", " + TimeText(opening_.Header)));
    linesLabel_->setText(T(ptext::SpectrumLinesLabel));
    countLabel_->setText(T(ptext::PeaksLabel));
    compute_->setText(T(ptext::Compute));
    stop_->setText(T(ptext::Stop));
    protocol_->setText(T(ptext::Protocol));
    protocol_->setToolTip(T(ptext::ModesToProtocolHint));
    copy_->setText(T(ptext::Copy));
    export_->setText(T(ptext::ExportEllipsis));
    print_->setText(T(ptext::PrintEllipsis));
    const QString axisTexts[3] = {T(ptext::MajorAxisX), T(ptext::MinorAxisY),
                                  T(ptext::VerticalAxisZ)};
    for (int a = 0; a < 3; ++a)
        axisLabel_[a]->setText(axisTexts[a]);
    spectra_->setToolTip(T(ptext::PeakClickHint));
    spectra_->xAxis->setLabel(QString::fromStdString(Msg(msg::FrequencyHzAxis)));
    spectra_->yAxis->setLabel(T(ptext::SingularValues));
    bell_->xAxis->setLabel(QString::fromStdString(Msg(msg::FrequencyHzAxis)));
    bell_->yAxis->setLabel(T(ptext::ModeBell));
    decay_->xAxis->setLabel(T(ptext::TimeSeconds));
    decay_->yAxis->setLabel(T(ptext::CorrelationFunction));
    // While a worker runs, ShowResult is skipped so info_ keeps the "computing" text that Compute
    // set.
    if (!Busy()) ShowResult();
    spectra_->replot();
    bell_->replot();
    decay_->replot();
}

void ModesWindow::Stop() {
    abort_ = true;
    // The earlier thread must be joined before worker_ is assigned again, because assigning to a
    // joinable std::thread terminates the program.
    if (worker_.joinable()) worker_.join();
    finished_ = true;
    progressTimer_->stop();
    stop_->setEnabled(false);
}

void ModesWindow::Compute() {
    // Stop comes first so no earlier worker still runs. The abort flag is cleared only after that,
    // or the new worker would stop at once.
    Stop();
    abort_ = false;
    problem_.clear();
    if (channels_.size() < 2) {
        problem_ = T(ptext::ModesNeedTwoChannels);
        ShowResult();
        emit computed();
        return;
    }
    const std::size_t available = AvailableSamples(opening_.Source.Samples, channels_);
    const std::size_t start = std::min(opening_.Start, available);
    const std::size_t length =
        opening_.Length > 0 ? std::min(opening_.Length, available - start) : available - start;
    const WelchPlanResult plan = MakeWelchPlan(start, length, lines_->currentData().toInt(),
                                               opening_.SampleRate, available, kModesMinSegments);
    if (!plan.Ok()) {
        problem_ = QString::fromStdString(
            WelchPlanErrorText(plan.Error, length, lines_->currentData().toInt()));
        ShowResult();
        emit computed();
        return;
    }
    ModesRequest request;
    request.Plan = plan.Plan;
    request.Count = count_->value();
    std::vector<std::span<const float>> spans;
    for (int k : channels_)
        spans.emplace_back(opening_.Source.Samples[k - 1].Data, available);
    // The counters are reset before the timer starts, so it never shows the previous run's
    // progress.
    done_ = 0;
    total_ = plan.Plan.Segments;
    finished_ = false;
    progress_->setValue(0);
    progressTimer_->start();
    stop_->setEnabled(true); // only a running computation can be stopped
    info_->setText(T(ptext::ComputingSpectralMatrix));
    worker_ = std::thread([this, request, spans] {
        auto result = std::make_shared<ModesResult>();
        WelchControl control;
        control.Abort = &abort_;
        // This runs on the worker thread and only stores into the shared counters that the timer
        // reads.
        control.Progress = [this](std::size_t done, std::size_t total) {
            done_ = done;
            total_ = total;
        };
        const ModesStatus status = FindModes(request, spans, *result, control);
        finished_ = true;
        // The result travels by shared_ptr in a queued call, so Finished and every change to
        // result_ happen on the window thread.
        QMetaObject::invokeMethod(
            this, [this, result, status] { Finished(result, status); }, Qt::QueuedConnection);
    });
}

void ModesWindow::Finished(std::shared_ptr<ModesResult> result, ModesStatus status) {
    // The worker has set finished_ and queued this call, so the join returns promptly.
    if (worker_.joinable()) worker_.join();
    progressTimer_->stop();
    stop_->setEnabled(false);
    // The bar is full only on success.
    progress_->setValue(status == ModesStatus::Ok ? 1000 : 0);
    switch (status) {
    case ModesStatus::Ok:
        // Aborted and the default case keep the previous result_ on screen with a message. NoPeak
        // keeps the new spectra but no modes.
        result_ = std::move(*result);
        break;
    case ModesStatus::Aborted:
        problem_ = T(ptext::ComputationStopped);
        break;
    case ModesStatus::NoPeak:
        result_ = std::move(*result);
        result_.Modes.clear();
        problem_ = T(ptext::NoSingularValuePeak);
        break;
    default:
        problem_ = T(ptext::StretchCannotBeAnalysed);
        break;
    }
    ShowResult();
    emit computed();
}

// The summary line appears only when the plan has segments; the channel numbers are appended to it
// and any problem text goes in front. Then the table, axis boxes and spectra are rebuilt, and the
// previous selection is clamped to the new mode count. For example, selected_ 5 with 3 modes
// selects 2.
void ModesWindow::ShowResult() {
    const WelchPlan& p = result_.Plan;
    QString text;
    if (p.Segments > 0)
        text = T(ptext::ModesSummary)
                   .arg(p.Start)
                   .arg(p.Start + p.Length)
                   .arg(p.SampleRate)
                   .arg(p.LineCount)
                   .arg(p.FreqStep(), 0, 'g', 6)
                   .arg(p.Segments);
    for (int k : channels_)
        text += " " + QString::number(k);
    if (!problem_.isEmpty()) text = problem_ + (p.Segments > 0 ? ". " + text : QString());
    info_->setText(text);
    FillTable();
    FillAxisBoxes();
    DrawSpectra();
    SelectMode(result_.Modes.empty() ? -1
                                     : std::clamp(selected_, 0, int(result_.Modes.size()) - 1));
}

// For example, mode index 1 at 3.14159 Hz reads "2: 3.142" followed by the Hz unit.
QString ModesWindow::ModeLabel(int i) const {
    const ModeEstimate& m = result_.Modes[static_cast<std::size_t>(i)];
    return QString("%1: %2 %3")
        .arg(i + 1)
        .arg(Num(m.Frequency, "0.000"))
        .arg(QString::fromStdString(Msg(msg::Hz)));
}

void ModesWindow::FillTable() {
    QStringList titles = {
        T(ptext::NumberSign),    QString::fromStdString(Msg(msg::FrequencyHzAxis)),
        T(ptext::PeriodSeconds), T(ptext::DampingRatio),
        T(ptext::Decrement),     T(ptext::Axis)};
    for (int k : channels_)
        titles << T(ptext::ChannelNumbered).arg(k);
    titles << T(ptext::BellLines);
    // The blocker keeps clear() and refilling from firing currentCellChanged, and through it
    // SelectMode.
    QSignalBlocker quiet(table_);
    table_->clear();
    table_->setColumnCount(titles.size());
    table_->setHorizontalHeaderLabels(titles);
    table_->setRowCount(static_cast<int>(result_.Modes.size()));
    for (int i = 0; i < static_cast<int>(result_.Modes.size()); ++i) {
        const ModeEstimate& m = result_.Modes[static_cast<std::size_t>(i)];
        QStringList cells = {QString::number(i + 1),
                             Num(m.Frequency, "0.0000"),
                             Num(m.Period, "0.0000"),
                             Num(m.DampingRatio, "0.0000"),
                             Num(m.Decrement, "0.000 000"),
                             QString::fromStdString(ModeAxis(channels_[m.ShapeMaxIndex]))};
        for (double v : m.Shape)
            cells << Num(v, "0.000");
        cells << QString::number(m.BellLines());
        for (int c = 0; c < cells.size(); ++c)
            table_->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    table_->resizeColumnsToContents();
}

// Each box lists "-" (data -1) and then every mode. It preselects the first fitted mode whose
// largest shape component lies on channel a+1, so X is 1, Y is 2 and Z is 3. The chosen index is
// i+1 because "-" occupies index 0. For example, if mode 0 peaks on channel 2 and mode 1 on
// channel 1, X gets index 2 and Y gets index 1.
void ModesWindow::FillAxisBoxes() {
    for (int a = 0; a < 3; ++a) {
        QComboBox* box = axisMode_[a];
        QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QStringLiteral("-"), -1);
        int chosen = 0;
        for (int i = 0; i < static_cast<int>(result_.Modes.size()); ++i) {
            box->addItem(ModeLabel(i), i);
            // The lowest-frequency mode whose axis this is.
            const ModeEstimate& m = result_.Modes[static_cast<std::size_t>(i)];
            if (chosen == 0 && m.Fitted && channels_[m.ShapeMaxIndex] == a + 1) chosen = i + 1;
        }
        box->setCurrentIndex(chosen);
    }
}

void ModesWindow::DrawSpectra() {
    spectra_->clearGraphs();
    const SingularValueSpectra& s = result_.Spectra;
    const double step = result_.Plan.FreqStep();
    double low = 0, high = 0;
    for (int i = 0; i < s.Channels; ++i) {
        QCPGraph* g = spectra_->addGraph();
        g->setPen(QPen(kSeriesColours[i % 4], i == 0 ? 1.5 : 1.0));
        QVector<double> x, y;
        for (int k = 1; k < s.Lines; ++k) {
            const double v = s.Value(k, i);
            if (!(v > 0)) continue;
            x << k * step;
            y << v;
            // The top of the value range comes from the first singular value only; the bottom
            // comes from every graph.
            if (i == 0) high = std::max(high, v);
            low = low > 0 ? std::min(low, v) : v;
        }
        g->setData(x, y, true);
    }
    QCPGraph* peaks = spectra_->addGraph();
    peaks->setObjectName("peaks");
    peaks->setLineStyle(QCPGraph::lsNone);
    peaks->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, Qt::red, Qt::red, 9));
    QVector<double> px, py;
    for (const ModeEstimate& m : result_.Modes) {
        // The peak markers sit at each mode's peak line on the first singular value.
        px << m.PeakLine * step;
        py << m.SingularValue;
    }
    peaks->setData(px, py, true);
    if (s.Lines > 1) {
        // The band of the modes with room around it, or the whole band.
        double right = (s.Lines - 1) * step;
        if (!result_.Modes.empty())
            right = std::min(right, 2.0 * result_.Modes.back().PeakLine * step + 1.0);
        spectra_->xAxis->setRange(0, right);
        // The range spans at most six decades below the first singular value's maximum, with
        // headroom of 3 times above it.
        spectra_->yAxis->setRange(std::max(low, high * 1e-6), high * 3);
    }
    spectra_->replot();
}

void ModesWindow::SelectMode(int index) {
    // An index out of range, or -1, clears both lower plots.
    if (index >= static_cast<int>(result_.Modes.size())) index = -1;
    selected_ = index;
    if (index >= 0 && table_->currentRow() != index) {
        QSignalBlocker quiet(table_);
        // Selecting the row with signals blocked stops currentCellChanged from calling back into
        // SelectMode.
        table_->selectRow(index);
    }
    bell_->clearGraphs();
    decay_->clearGraphs();
    if (index < 0) {
        bell_->replot();
        decay_->replot();
        return;
    }
    const ModeEstimate& m = result_.Modes[static_cast<std::size_t>(index)];
    const double step = result_.Plan.FreqStep();
    // The first singular value around the bell, and the bell itself.
    const int margin = std::max(5, m.BellLines() / 2);
    QVector<double> x, y, bx, by;
    for (int k = std::max(1, m.BellFirst - margin);
         k <= std::min(result_.Spectra.Lines - 1, m.BellLast + margin); ++k) {
        const double v = result_.Spectra.Value(k, 0);
        x << k * step;
        y << v;
        if (k >= m.BellFirst && k <= m.BellLast) {
            bx << k * step;
            by << v;
        }
    }
    QCPGraph* around = bell_->addGraph();
    around->setPen(QPen(Qt::gray));
    around->setData(x, y, true);
    QCPGraph* bell = bell_->addGraph();
    bell->setPen(QPen(kSeriesColours[0], 2));
    bell->setBrush(QBrush(QColor(0, 0, 200, 40)));
    bell->setData(bx, by, true);
    bell_->rescaleAxes();
    bell_->replot();

    // The correlation function up to a little past the last extremum used,
    // and the fitted envelope through the extrema.
    const double dt = m.TimeStep;
    // Without fitted extrema, the plot shows ten periods of the peak frequency, which is floored
    // at 0.1 Hz. For example, a 2 Hz peak gives 5 s.
    const double until =
        m.FitTimes.empty() ? 10.0 / std::max(m.PeakLine * step, 0.1) : m.FitTimes.back() * 1.3;
    QVector<double> tx, ty;
    for (std::size_t i = 0; i < m.Correlation.size() && i * dt <= until; ++i) {
        tx << i * dt;
        ty << m.Correlation[i];
    }
    QCPGraph* r = decay_->addGraph();
    r->setPen(QPen(kSeriesColours[0]));
    r->setData(tx, ty, true);
    QCPGraph* used = decay_->addGraph();
    used->setLineStyle(QCPGraph::lsNone);
    used->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::red, 6));
    QVector<double> ux, uy;
    for (std::size_t i = 0; i < m.FitTimes.size(); ++i) {
        ux << m.FitTimes[i];
        // The fit values are drawn with a sign that alternates by extremum number, so odd extrema
        // (FitFirstIndex+i) fall below zero on the oscillating curve.
        uy << m.FitValues[i] * (((m.FitFirstIndex + static_cast<int>(i)) % 2) ? -1 : 1);
    }
    used->setData(ux, uy, true);
    if (m.Fitted && m.FitTimes.size() >= 2) {
        // |R| = exp(a - delta / 2 * e) at extremum e, e = 2 f_d (t - t0).
        QVector<double> ex, up, down;
        const double t0 = m.FitTimes.front();
        for (double t = 0; t <= until; t += until / 200) {
            // Decrement times DampedFrequency times (t - t0) equals delta/2 times e from the
            // formula above. The curve is sampled in 200 steps up to the time limit and drawn as a
            // mirrored pair.
            const double v = std::exp(m.FitIntercept - m.Decrement * m.DampedFrequency * (t - t0));
            ex << t;
            up << v;
            down << -v;
        }
        for (const QVector<double>* line : {&up, &down}) {
            QCPGraph* g = decay_->addGraph();
            g->setPen(QPen(Qt::red, 1, Qt::DashLine));
            g->setData(ex, *line, true);
        }
    }
    decay_->rescaleAxes();
    // rescaleAxes fits the time axis. The value axis is then fixed at ±1.05.
    decay_->yAxis->setRange(-1.05, 1.05);
    decay_->replot();
}

void ModesWindow::TogglePeakAt(double frequency) {
    if (Busy() || result_.Spectra.Lines < 3) return;
    const double step = result_.Plan.FreqStep();
    const double pixel =
        std::abs(spectra_->xAxis->pixelToCoord(1) - spectra_->xAxis->pixelToCoord(0));
    // For example, at 0.01 Hz per pixel with a 0.05 Hz step, reach is max(0.06, 0.1) = 0.1 Hz.
    const double reach = std::max(kClickPixels * pixel, 2 * step);
    std::vector<int> peaks;
    bool removed = false;
    for (const ModeEstimate& m : result_.Modes) {
        if (!removed && std::abs(m.PeakLine * step - frequency) <= reach)
            removed = true;
        else
            peaks.push_back(m.PeakLine);
    }
    if (!removed) {
        const int first = std::max(1, static_cast<int>(std::floor((frequency - reach) / step)));
        const int last = std::min(result_.Spectra.Lines - 2,
                                  static_cast<int>(std::ceil((frequency + reach) / step)));
        int best = -1;
        for (int k = first; k <= last; ++k)
            if (best < 0 || result_.Spectra.Value(k, 0) > result_.Spectra.Value(best, 0)) best = k;
        if (best < 0) return;
        peaks.push_back(best);
    }
    SetModePeaks(result_, peaks);
    problem_.clear();
    ShowResult();
}

ProtocolValues ModesWindow::ProtocolValuesOf() const {
    std::array<std::string, kProtocolAxisCount> periods, decrements;
    for (int a = 0; a < kProtocolAxisCount; ++a) {
        // This is the mode index chosen in the axis box; -1 stands for "-".
        const int i = axisMode_[a]->currentData().toInt();
        // "-", a stale index, or an unfitted mode gives kProtocolNoValue for both period and
        // decrement.
        if (i < 0 || i >= static_cast<int>(result_.Modes.size()) ||
            !result_.Modes[static_cast<std::size_t>(i)].Fitted) {
            periods[a] = decrements[a] = kProtocolNoValue;
            continue;
        }
        const ModeEstimate& m = result_.Modes[static_cast<std::size_t>(i)];
        const float period = static_cast<float>(m.Period);
        periods[a] = ProtocolPeriodText(period);
        // The decrement text is built from the decrement together with the period.
        decrements[a] = ProtocolDecrementText(static_cast<float>(m.Decrement), period);
    }
    return GivenProtocolValues(DateText(opening_.Header) + ", " + TimeText(opening_.Header),
                               periods, decrements);
}

void ModesWindow::ShowProtocol() {
    const ProtocolValues values = ProtocolValuesOf();
    // A callback given by the opener takes precedence. Without one, the window opens its own
    // protocol window as parent.
    if (opening_.ShowProtocol) {
        opening_.ShowProtocol(values);
        return;
    }
    DecrProtocolContext context;
    context.parent = this;
    context.settings = opening_.Settings;
    ShowDecrProtocolGiven(context, values);
}

QString ModesWindow::TableText() const {
    // The text is tab-separated with CRLF line ends. It has the title, the info line, the header
    // and the rows, and empty cells become empty fields.
    QString text = windowTitle() + "\r\n" + info_->text() + "\r\n";
    QStringList head;
    for (int c = 0; c < table_->columnCount(); ++c)
        head << table_->horizontalHeaderItem(c)->text();
    text += head.join('\t') + "\r\n";
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table_->columnCount(); ++c)
            cells << (table_->item(r, c) ? table_->item(r, c)->text() : QString());
        text += cells.join('\t') + "\r\n";
    }
    return text;
}

void ModesWindow::CopyTable() const {
    QApplication::clipboard()->setText(TableText());
}

// The columns follow the table, with the singular value added. Numbers use 9 significant digits
// and non-finite values become empty fields. The file is written as UTF-8.
bool ModesWindow::ExportCsv(const QString& path) const {
    // Full precision, a dot as the decimal point, one line per mode.
    QString csv = "\"Mode\",\"Frequency, Hz\",\"Period, s\",\"DampingRatio\",\"Decrement\","
                  "\"Axis\"";
    for (int k : channels_)
        csv += QString(",\"Shape %1\"").arg(k);
    csv += ",\"SingularValue\",\"BellLines\"\n";
    const auto n = [](double v) {
        return std::isfinite(v) ? QString::number(v, 'g', 9) : QString();
    };
    for (std::size_t i = 0; i < result_.Modes.size(); ++i) {
        const ModeEstimate& m = result_.Modes[i];
        csv += QString::number(i + 1) + "," + n(m.Frequency) + "," + n(m.Period) + "," +
               n(m.DampingRatio) + "," + n(m.Decrement) + ",\"" +
               QString::fromStdString(ModeAxis(channels_[m.ShapeMaxIndex])) + "\"";
        for (double v : m.Shape)
            csv += "," + n(v);
        csv += "," + n(m.SingularValue) + "," + QString::number(m.BellLines()) + "\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = csv.toUtf8();
    // A failed open or a short write returns false, and the caller then shows CannotSaveFile.
    return f.write(bytes) == bytes.size();
}

void ModesWindow::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter(&printer);
    // The whole window is printed as one screenshot.
    const QPixmap picture = grab();
    const QRect page = ChartPrintRect(printer);
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    // The viewport is the page rectangle scaled to the picture's aspect ratio. The window is the
    // picture's pixel rectangle, so drawing at 0,0 fills the viewport.
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(picture.rect());
    painter.drawPixmap(0, 0, picture);
}

} // namespace quorvel
