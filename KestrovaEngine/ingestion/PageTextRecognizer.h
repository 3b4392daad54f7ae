// On-device text recognition of one rendered page: a Tesseract engine with the English data,
// started once and reused for page after page.
// Thread rules: one thread at a time per instance; make one instance per worker thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tesseract {
class TessBaseAPI;
}

namespace kestrova {

// An 8-bit gray bitmap, rows top to bottom.
struct GrayImage {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::unique_ptr<unsigned char[]> pixels;
};

class PageTextRecognizer final {
public:
    // Starts the engine; throws EngineError (domain "PageTextRecognizer") when the engine or
    // its English data cannot be loaded. Also keeps the engine's OpenMP pool to one thread for
    // the calling thread (see limitRecognitionThreads).
    PageTextRecognizer();
    ~PageTextRecognizer();
    PageTextRecognizer(const PageTextRecognizer&) = delete;
    PageTextRecognizer& operator=(const PageTextRecognizer&) = delete;

    // The recognised lines in the engine's reading order, each line's best reading, joined by
    // one line feed and trimmed; empty when nothing was recognised. `dpi` is the resolution the
    // bitmap was rendered at. The engine reads from its own copy of the bitmap, so the image
    // is taken over and freed before recognition starts: a page at the size bound would
    // otherwise be held twice for the whole of it. Throws EngineError when recognition fails.
    std::string recognize(GrayImage image, int dpi);

    // Pages are recognised in parallel, one engine per thread, so the engine's own OpenMP
    // threads only compete with each other (about three times slower per page here). The
    // environment variable OMP_THREAD_LIMIT is read once when the OpenMP runtime loads, which
    // is before main for a program linked to the engine, so setting it later does nothing;
    // this sets it (once per process) for any later runtime and turns parallel regions off for
    // the calling thread, which has the same effect. Called by the constructor; call it once
    // before starting worker threads too, so the environment never changes under them.
    static void limitRecognitionThreads();

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace kestrova
