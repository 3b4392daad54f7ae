#include "KestrovaApp/state/BackgroundWork.h"

#include "KestrovaEngine/platform/SerialQueue.h"

#include <QThreadPool>

namespace vantorel {

void Worker::run(std::function<void()> job) const {
    if (m_queue) {
        m_queue->async(std::move(job));
    } else {
        QThreadPool::globalInstance()->start(std::move(job));
    }
}

} // namespace vantorel
