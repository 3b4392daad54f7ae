#include "KestrovaApp/viewer/PdfWorkers.h"

#include <QThreadPool>

namespace vantorel {

QThreadPool& pdfWorkers() {
    // Never destroyed: a pool's destructor waits for its tasks.
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

} // namespace vantorel
