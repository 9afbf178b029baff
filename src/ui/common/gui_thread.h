#pragma once
// Running window code on the thread that owns the window, from any thread.

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace quorvel {

// Runs fn on context's thread: directly when already there, otherwise posted
// to it. With wait the caller blocks until fn has run there; the window's
// thread must then not be blocked waiting for the caller.
template <class Fn> void RunOnObjectThread(QObject* context, Fn&& fn, bool wait) {
    if (QThread::currentThread() == context->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(context, std::forward<Fn>(fn),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

} // namespace quorvel
