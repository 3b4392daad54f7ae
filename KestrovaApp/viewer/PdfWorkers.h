// The worker threads that open and search the PDFs the viewer shows. Apart from the shared pool
// on purpose: the PDF library can spin for ever on some damaged files, and the application's
// exit waits for every task of the shared pool, so such a file would keep it from quitting.
// Nothing is written here, so a task still running when the process ends loses nothing.
// Thread rules: any thread.
#pragma once

class QThreadPool;

namespace vantorel {

QThreadPool& pdfWorkers();

} // namespace vantorel
