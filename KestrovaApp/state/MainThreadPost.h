// Posting a worker's result back to the main thread for a receiver that may go away meanwhile.
// The call is queued on the application object, which outlives every receiver, and runs only
// while the receiver still exists; a destroyed receiver drops it. Safe to call from any thread
// (the guard is a QPointer made on the receiver's thread and copied, never dereferenced, here).
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace vantorel {

// Queues `call` on the main thread (dropped when there is no application object any more).
template <typename Call> void postToMainThread(Call call) {
    auto* application = QCoreApplication::instance();
    if (!application) {
        return;
    }
    QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

template <typename Receiver, typename Call>
void postToMainThread(const QPointer<Receiver>& receiver, Call call) {
    postToMainThread([receiver, call = std::move(call)]() mutable {
        if (receiver) {
            call(*receiver);
        }
    });
}

} // namespace vantorel
