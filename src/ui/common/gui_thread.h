#pragma once
// Running window code on the thread that owns the window, from any thread.

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

// Qt hands the function over through its event queue and, when the caller
// waits, a semaphore, both inside the Qt libraries. A ThreadSanitizer build
// does not instrument Qt, so it cannot see that ordering and would report
// every value shared across the hand-off as a race; the build tells it
// through explicit release/acquire annotations. Other builds have none.
#if defined(__SANITIZE_THREAD__)
#define QUORVEL_TSAN_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVEL_TSAN_ANNOTATIONS 1
#endif
#endif

#ifdef QUORVEL_TSAN_ANNOTATIONS
#include <memory>
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace quorvel {

#ifdef QUORVEL_TSAN_ANNOTATIONS
// The ordering of one hand-off, carried inside the function object that Qt
// stores: each copy releases once it is complete (so the stored object is
// published whole), the run on the window's thread acquires first, and the
// stored object acquires again when it is destroyed (on the caller's thread
// after a blocking call), so freeing it follows the window thread's reads.
class TsanHandOff {
public:
    TsanHandOff() : order_(std::make_shared<char>(0)) { Release(); }
    TsanHandOff(const TsanHandOff& other) : order_(other.order_) { Release(); }
    TsanHandOff(TsanHandOff&& other) noexcept : order_(other.order_) { Release(); }
    TsanHandOff& operator=(const TsanHandOff&) = delete;
    ~TsanHandOff() { Acquire(); }
    void Acquire() const { __tsan_acquire(order_.get()); }
    void Release() const { __tsan_release(order_.get()); }

private:
    std::shared_ptr<char> order_;
};
#endif

// Runs fn on context's thread: directly when already there, otherwise posted
// to it. With wait the caller blocks until fn has run there; the window's
// thread must then not be blocked waiting for the caller.
template <class Fn> void RunOnObjectThread(QObject* context, Fn&& fn, bool wait) {
    if (QThread::currentThread() == context->thread()) {
        fn();
        return;
    }
#ifdef QUORVEL_TSAN_ANNOTATIONS
    // What the caller did before the hand-off happens before fn; with wait,
    // what fn did happens before the caller goes on. The hand-off is the
    // last capture, so it is copied after the function it guards.
    const TsanHandOff handOff;
    if (wait) {
        QMetaObject::invokeMethod(
            context,
            [&fn, handOff] {
                handOff.Acquire();
                fn();
                handOff.Release();
            },
            Qt::BlockingQueuedConnection);
        handOff.Acquire();
    } else {
        QMetaObject::invokeMethod(
            context,
            [fn = std::forward<Fn>(fn), handOff]() mutable {
                handOff.Acquire();
                fn();
            },
            Qt::QueuedConnection);
    }
#else
    QMetaObject::invokeMethod(context, std::forward<Fn>(fn),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
#endif
}

} // namespace quorvel
