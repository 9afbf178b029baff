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
    // what fn did happens before the caller goes on.
    if (wait) {
        char order = 0;
        __tsan_release(&order);
        QMetaObject::invokeMethod(
            context,
            [&fn, &order] {
                __tsan_acquire(&order);
                fn();
                __tsan_release(&order);
            },
            Qt::BlockingQueuedConnection);
        __tsan_acquire(&order);
    } else {
        auto order = std::make_shared<char>(0);
        __tsan_release(order.get());
        QMetaObject::invokeMethod(
            context,
            [fn = std::forward<Fn>(fn), order]() mutable {
                __tsan_acquire(order.get());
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
