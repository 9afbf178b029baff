#include "ui/synthesis/open_synthesis.h"

#include "core/user_prompt.h"
#include "ui/synthesis/synthesis_window.h"

#include <QAbstractButton>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quorvel {

namespace {

constexpr int kPollMs = 100;

// One synthesis on worker threads. It lives as a child of the host's parent
// (so it ends with it) and deletes itself once its window is open or it was
// dropped. Jobs that share a progress bar show their combined progress.
class SynthesisJob : public QObject {
public:
    SynthesisJob(const SynthesisHost& host, const SynthesisParam& param)
        : QObject(host.parent), host_(host), bar_(host.progressBar), abort_(host.abortButton),
          param_(std::make_unique<SynthesisParam>(param)) {
        Jobs().push_back(this);
        if (abort_) connect(abort_, &QAbstractButton::clicked, this, [this] { Abort(); });
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    }
    ~SynthesisJob() override {
        control_.abort = true;
        if (worker_.joinable()) worker_.join();
        std::erase(Jobs(), this);
        ShowProgress();
    }

    void Start() {
        const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        worker_ = std::thread([this, threads] {
            completed_ = SynthesizeSignal(*param_, signal_, &control_, threads);
            finished_ = true;
        });
        timer_.start(kPollMs);
        ShowProgress();
    }

    static std::vector<SynthesisJob*>& Jobs() {
        static std::vector<SynthesisJob*> jobs;
        return jobs;
    }

private:
    void Abort() { control_.abort = true; }

    void Poll() {
        ShowProgress();
        if (!finished_) return;
        timer_.stop();
        worker_.join();
        try {
            if (completed_) {
                auto* window = new SynthesisWindow(*param_, signal_, host_.settings, host_.parent);
                window->show();
            }
        } catch (...) {
            ReportException("SynthesisWindow", "FormCreate");
        }
        deleteLater();
        std::erase(Jobs(), this); // no longer counted in the progress
        ShowProgress();
    }

    // The bar shows the share of points done over the running jobs that use
    // it; it and the abort button hide when none is left.
    void ShowProgress() {
        if (!bar_ && !abort_) return;
        std::uint64_t done = 0, total = 0;
        bool any = false;
        for (SynthesisJob* job : Jobs()) {
            if (job->bar_ != bar_ || job->abort_ != abort_) continue;
            any = true;
            done += job->control_.pointsDone.load();
            total += job->param_->SampleCount + 1ull;
        }
        if (bar_) {
            bar_->setRange(0, 100);
            bar_->setValue(total ? static_cast<int>(done * 100 / total) : 0);
            bar_->setVisible(any);
        }
        if (abort_) abort_->setVisible(any);
    }

    SynthesisHost host_;
    QPointer<QProgressBar> bar_;
    QPointer<QAbstractButton> abort_;
    std::unique_ptr<SynthesisParam> param_;
    SynthesisSignal signal_;
    SynthesisControl control_;
    std::atomic<bool> finished_{false};
    bool completed_ = false; // written by the worker before finished_
    std::thread worker_;
    QTimer timer_;
};

} // namespace

SynthesisWindow* OpenSynthesisWindow(const SynthesisHost& host, const SynthesisParam& param) {
    if (param.PointCount == 0) return nullptr;
    if (SynthesisCost(param) > host.backgroundCost) {
        (new SynthesisJob(host, param))->Start();
        return nullptr;
    }
    SynthesisSignal signal;
    SynthesizeSignal(param, signal);
    auto* window = new SynthesisWindow(param, signal, host.settings, host.parent);
    window->show();
    return window;
}

SynthesisWindow* OpenSynthesisWindow(QWidget* parent, const SynthesisParam& param) {
    SynthesisHost host;
    host.parent = parent;
    return OpenSynthesisWindow(host, param);
}

int RunningSyntheses() {
    return static_cast<int>(SynthesisJob::Jobs().size());
}

} // namespace quorvel
