#include "KestrovaApp/runs/HeapReleaseRun.h"

#include "KestrovaEngine/platform/HeapRelease.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QThreadPool>

namespace vantorel {

void releaseFreeHeapOnWorker() {
    QThreadPool::globalInstance()->start([] { kestrova::releaseFreeHeap(); });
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
