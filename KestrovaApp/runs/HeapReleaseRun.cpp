#include "KestrovaApp/runs/HeapReleaseRun.h"

#include "KestrovaEngine/platform/HeapRelease.h"

#include <QThreadPool>

namespace vantorel {

void releaseFreeHeapOnWorker() {
    QThreadPool::globalInstance()->start([] { kestrova::releaseFreeHeap(); });
}

} // namespace vantorel
