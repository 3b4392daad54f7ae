#include "KestrovaApp/runs/HeapReleaseRun.h"

#include "KestrovaApp/state/BackgroundWork.h"

#include "KestrovaEngine/ingestion/RecognitionDictionaries.h"
#include "KestrovaEngine/platform/EmbeddedWordTable.h"
#include "KestrovaEngine/platform/HeapRelease.h"
#include "KestrovaEngine/platform/ResidentPages.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>

#include <memory>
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
        // Setting either fixes both for good: glibc stops adjusting them by itself. The trim
        // threshold is low because a worker thread's heap gives back its free top only when a
        // large block of its own is freed (malloc_trim never shrinks it): what stays below the
        // threshold then stays for good, in each of the dozen heaps an import's threads use.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 10);
#endif
    });
}

void releaseWhatImportsLeave() {
    kestrova::releaseRecognitionDictionaries();
    // The table's bytes were read once, into the table the embedding uses.
    kestrova::dropFileBackedPages(kestrova::embeddedWordTable());
    QSet<QQmlEngine*> engines;
    bool drawing = false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (QQmlEngine* engine = qmlEngine(window)) {
            engines.insert(engine);
        }
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick || !quick->isExposed()) {
            continue;
        }
        quick->releaseResources();
        // The render thread lets go as it makes the next frame: the heap is freed after it.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(
            quick, &QQuickWindow::frameSwapped, quick,
            [once] {
                QObject::disconnect(*once);
                releaseFreeHeapOnWorker();
            },
            Qt::QueuedConnection);
        quick->update();
        drawing = true;
    }
    // Script objects of delegates gone during the import wait for the collector otherwise.
    for (QQmlEngine* engine : engines) {
        engine->collectGarbage();
    }
    if (!drawing) {
        releaseFreeHeapOnWorker();
    }
}

} // namespace vantorel
