#include "KestrovaApp/state/KeyringWorker.h"

#include "KestrovaEngine/platform/SerialQueue.h"

namespace vantorel::KeyringWorker {

namespace {

kestrova::SerialQueue& queue() {
    // Never destroyed: destroying it would join its thread during the exit.
    static kestrova::SerialQueue* const shared =
        new kestrova::SerialQueue("org.torvikinc.Vantorel.keyring");
    return *shared;
}

} // namespace

Worker worker() {
    return Worker::serial(queue());
}

void post(std::function<void()> job) {
    queue().async(std::move(job));
}

} // namespace vantorel::KeyringWorker
