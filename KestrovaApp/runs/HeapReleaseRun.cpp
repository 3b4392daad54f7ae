#include "KestrovaApp/runs/HeapReleaseRun.h"

#include "KestrovaApp/state/BackgroundWork.h"

#include "KestrovaEngine/platform/HeapRelease.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantorel {

void releaseFreeHeapOnWorker() {
    // Nothing comes back to deliver: the pool's worker alone, without runInBackground's delivery.
    Worker::pool().run([] { kestrova::releaseFreeHeap(); });
}

void keepFreedHeapReturnable() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Setting either fixes both for good: glibc stops adjusting them by itself.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
    });
}

void releaseWindowResourcesAndFreeHeap() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isExposed()) {
            quick->releaseResources();
        }
    }
    releaseFreeHeapOnWorker();
}

} // namespace vantorel
