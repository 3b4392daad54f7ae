#include "KestrovaEngine/ingestion/PDFDocumentParser.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "KestrovaEngine/ingestion/PageTextRecognizer.h"
#include "KestrovaEngine/ingestion/RecognitionWorkers.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

void ignorePopplerMessage(const std::string&, void*) {
}

// Poppler reports every damaged object of a broken file on standard error; the parser's own
// outcome (an error, or pages without text) is what the import run shows.
void silencePoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(ignorePopplerMessage, nullptr); });
}

std::unique_ptr<poppler::document> openDocument(const std::filesystem::path& file) {
    silencePoppler();
    return std::unique_ptr<poppler::document>(poppler::document::load_from_file(file.string()));
}

std::string pageText(const poppler::page& page) {
    // Reading order (neither raw content order nor physical layout), as the system's own
    // text extraction gives it: columns come one after the other.
    poppler::byte_array utf8 =
        page.text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    return std::string(utf8.data(), utf8.size());
}

bool usable(const poppler::rectf& box) {
    return box.width() > 0 && box.height() > 0;
}

int rotationDegrees(const poppler::page& page) {
    switch (page.orientation()) {
    case poppler::page::landscape:
        return 90;
    case poppler::page::upside_down:
        return 180;
    case poppler::page::seascape:
        return 270;
    case poppler::page::portrait:
        break;
    }
    return 0;
}

// The page as a gray bitmap at twice its point size, or none when it cannot be made.
std::optional<GrayImage> renderForRecognition(const poppler::page& page) {
    poppler::rectf box = page.page_rect(poppler::crop_box);
    if (!usable(box)) {
        box = page.page_rect(poppler::media_box);
    }
    double width = usable(box) ? box.width() : 612;
    double height = usable(box) ? box.height() : 792;
    if (!recognitionBitmapSize(width, height, rotationDegrees(page))) {
        return std::nullopt;
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    poppler::image rendered = renderer.render_page(&page, kRecognitionDpi, kRecognitionDpi);
    if (!rendered.is_valid() || rendered.format() != poppler::image::format_gray8 ||
        rendered.width() <= 0 || rendered.height() <= 0) {
        return std::nullopt;
    }
    GrayImage image;
    image.width = rendered.width();
    image.height = rendered.height();
    image.bytesPerRow = rendered.bytes_per_row();
    std::size_t size = static_cast<std::size_t>(image.bytesPerRow) * image.height;
    image.pixels = std::make_unique<unsigned char[]>(size);
    std::memcpy(image.pixels.get(), rendered.const_data(), size);
    return image;
}

// Text recognition of one page; throws pageRenderingFailed or the engine's error.
std::string performOCR(const poppler::page& page, int pageNumber, PageTextRecognizer& engine) {
    std::optional<GrayImage> image = renderForRecognition(page);
    if (!image) {
        throw PDFParserError::pageRenderingFailed(pageNumber);
    }
    return engine.recognize(std::move(*image), kRecognitionDpi);
}

struct PageState {
    bool readable = false;
    std::string text; // trimmed text layer
    std::optional<std::string> recognised;
};

// Recognises pages on up to one worker per core (fewer when memory is short) while the text layers
// are still being read: a worker starts (opening its own copy of the document, as a poppler
// document is not safe to use from two threads, and its recognition engine, once) when a page is
// queued and fewer workers run than pages were queued. Failures of a page, of a worker's document
// or of its engine leave pages without a recognised text, exactly as a failed recognition does one
// page at a time. Each worker writes only the `recognised` member of the pages it takes.
class RecognitionPool final {
public:
    RecognitionPool(std::filesystem::path file, std::vector<PageState>& pages, int threadCount,
                    std::stop_token stop)
        : m_file(std::move(file)), m_pages(pages), m_stop(std::move(stop)),
          m_maxWorkers(recognitionWorkerCount(threadCount)) {}
    RecognitionPool(const RecognitionPool&) = delete;
    RecognitionPool& operator=(const RecognitionPool&) = delete;
    ~RecognitionPool() { finish(); }

    void submit(int index) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(index);
            ++m_submitted;
        }
        m_ready.notify_one();
        if (m_workers.size() < std::min(m_maxWorkers, m_submitted)) {
            if (m_workers.empty()) {
                PageTextRecognizer::limitRecognitionThreads();
            }
            m_workers.emplace_back([this] { work(); });
        }
    }

    // Waits until every queued page is done (or the parse is cancelled).
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
        m_workers.clear(); // joins
    }

private:
    std::optional<int> take() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_closed || !m_queue.empty(); });
        if (m_queue.empty() || m_stop.stop_requested()) {
            return std::nullopt;
        }
        int index = m_queue.front();
        m_queue.pop_front();
        return index;
    }

    void work() {
        std::unique_ptr<poppler::document> document;
        std::unique_ptr<PageTextRecognizer> engine;
        try {
            document = openDocument(m_file);
            if (document && !document->is_locked()) {
                engine = std::make_unique<PageTextRecognizer>();
            }
        } catch (...) {
            engine.reset();
        }
        // Without a document or an engine the worker still drains its share of the queue, so
        // every page is answered (with no recognised text) and finish() returns.
        while (std::optional<int> index = take()) {
            if (!engine) {
                continue;
            }
            try {
                std::unique_ptr<poppler::page> page(document->create_page(*index));
                if (page) {
                    m_pages[static_cast<std::size_t>(*index)].recognised =
                        performOCR(*page, *index + 1, *engine);
                }
            } catch (...) {
                // The page keeps its text layer.
            }
        }
    }

    const std::filesystem::path m_file;
    std::vector<PageState>& m_pages;
    const std::stop_token m_stop;
    const std::size_t m_maxWorkers;
    std::mutex m_mutex; // guards m_queue, m_submitted and m_closed
    std::condition_variable m_ready;
    std::deque<int> m_queue;
    std::size_t m_submitted = 0;
    bool m_closed = false;
    std::vector<std::jthread> m_workers; // touched by the parsing thread only
};

} // namespace

std::optional<RecognitionBitmapSize> recognitionBitmapSize(double boxWidth, double boxHeight,
                                                           int rotation) {
    int turned = std::abs(rotation) % 360;
    double w = (turned == 90 || turned == 270) ? boxHeight : boxWidth;
    double h = (turned == 90 || turned == 270) ? boxWidth : boxHeight;
    double pw = std::ceil(w * 2);
    double ph = std::ceil(h * 2);
    if (!std::isfinite(pw) || !std::isfinite(ph)) {
        return std::nullopt;
    }
    pw = std::max(pw, 1.0);
    ph = std::max(ph, 1.0);
    if (pw * ph > kMaxRecognitionPixels) {
        return std::nullopt;
    }
    return RecognitionBitmapSize{static_cast<int>(pw), static_cast<int>(ph)};
}

PDFParseResult PDFDocumentParser::parseWithMetadata(const std::filesystem::path& fileURL,
                                                    const std::string& documentId,
                                                    std::stop_token stop) const {
    std::error_code ec;
    if (!std::filesystem::exists(fileURL, ec)) {
        throw PDFParserError::fileNotFound(fileURL);
    }
    std::unique_ptr<poppler::document> document = openDocument(fileURL);
    if (!document) {
        throw PDFParserError::invalidPDF(fileURL);
    }
    if (document->is_locked()) {
        throw PDFParserError::passwordProtected(fileURL);
    }

    PDFParseResult result;
    int pageCount = std::max(0, document->pages());
    result.pageCount = pageCount;
    std::vector<PageState> pages(static_cast<std::size_t>(pageCount));
    RecognitionPool recognition(fileURL, pages, recognitionThreads, stop);
    for (int index = 0; index < pageCount; ++index) {
        if (stop.stop_requested()) {
            break;
        }
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            continue;
        }
        PageState& state = pages[static_cast<std::size_t>(index)];
        state.readable = true;
        state.text = unicode::trim(pageText(*page));
        if (unicode::graphemeCount(state.text) <
            static_cast<std::size_t>(std::max(ocrThreshold, 0))) {
            recognition.submit(index);
        }
    }
    document.reset();
    recognition.finish();
    if (stop.stop_requested()) {
        throw CancellationError();
    }

    std::int64_t chunkIndex = 0;
    for (int index = 0; index < pageCount; ++index) {
        PageState& state = pages[static_cast<std::size_t>(index)];
        if (!state.readable) {
            ++result.emptyPageCount;
            continue;
        }
        if (state.recognised && !state.recognised->empty() &&
            unicode::graphemeCount(*state.recognised) >= unicode::graphemeCount(state.text)) {
            state.text = std::move(*state.recognised);
            ++result.ocrPageCount;
        }
        state.recognised.reset();
        if (state.text.empty()) {
            ++result.emptyPageCount;
            continue;
        }
        std::vector<DocumentChunk> chunks =
            SemanticChunker::chunkText(state.text, documentId, SemanticAnchor::page(index + 1),
                                       targetTokens, overlapTokens, chunkIndex);
        std::string().swap(state.text);
        result.chunks.insert(result.chunks.end(), std::make_move_iterator(chunks.begin()),
                             std::make_move_iterator(chunks.end()));
    }
    return result;
}

std::vector<DocumentChunk> PDFDocumentParser::parse(const std::filesystem::path& fileURL,
                                                    const std::string& documentId,
                                                    std::stop_token stop) const {
    return parseWithMetadata(fileURL, documentId, stop).chunks;
}

} // namespace kestrova
