#include "KestrovaEngine/ingestion/PageTextRecognizer.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

const char* const kDomain = "PageTextRecognizer";

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};

} // namespace

void PageTextRecognizer::limitRecognitionThreads() {
    // The environment and the engine's process-wide settings are changed once, first from the
    // thread that starts the workers, so no worker reads them while they change.
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("OMP_THREAD_LIMIT", "1", 0);
        // The engine's progress notes would go to standard error for every page. Where they go
        // is a process-wide setting of the engine: set once here, never by the workers.
        tesseract::TessBaseAPI settings;
        settings.SetVariable("debug_file", "/dev/null");
    });
    // Looked up at run time: the engine brings its OpenMP runtime, the engine library does not
    // link one itself. With no active levels every parallel region runs on its caller alone.
    using SetLevels = void (*)(int);
    static const auto setLevels =
        reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setLevels != nullptr) {
        setLevels(0);
    }
}

PageTextRecognizer::PageTextRecognizer() : m_api(std::make_unique<tesseract::TessBaseAPI>()) {
    limitRecognitionThreads();
    // The LSTM engine alone: it keeps no adaptive state between pages, so a page's reading
    // does not depend on which pages the same engine read before.
    if (m_api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        throw EngineError(kDomain, 1, "The text recognition engine could not load English data.");
    }
}

PageTextRecognizer::~PageTextRecognizer() {
    if (m_api) {
        m_api->End();
    }
}

std::string PageTextRecognizer::recognize(GrayImage image, int dpi) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels) {
        throw EngineError(kDomain, 2, "The page image is empty.");
    }
    m_api->SetImage(image.pixels.get(), image.width, image.height, 1, image.bytesPerRow);
    image.pixels.reset();
    m_api->SetSourceResolution(dpi);
    if (m_api->Recognize(nullptr) != 0) {
        m_api->Clear();
        throw EngineError(kDomain, 3, "Text recognition failed.");
    }
    std::string joined;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            std::unique_ptr<char, TextDeleter> line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!line) {
                continue;
            }
            std::string text = unicode::trim(line.get());
            if (text.empty()) {
                continue;
            }
            if (!joined.empty()) {
                joined += '\n';
            }
            joined += text;
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    it.reset();
    m_api->Clear();
    return unicode::trim(joined);
}

} // namespace kestrova
