#include "KestrovaEngine/ingestion/PDFDocumentParser.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "KestrovaEngine/ingestion/PageTextRecognizer.h"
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
    return engine.recognize(*image, kRecognitionDpi);
}

struct PageState {
    bool readable = false;
    std::string text; // trimmed text layer
    std::optional<std::string> recognised;
};

// Recognises the listed pages on up to one worker per core. Each worker opens its own copy of
// the document (a poppler document is not safe to render from two threads) and starts its
// recognition engine once. Failures of a page, a worker's document or its engine leave the
// pages without a recognised text, exactly as a failed recognition does one page at a time.
void recogniseInParallel(const std::filesystem::path& file, const std::vector<int>& indices,
                         std::vector<PageState>& pages, int threadCount, std::stop_token stop) {
    if (indices.empty()) {
        return;
    }
    unsigned cores = threadCount > 0 ? static_cast<unsigned>(threadCount)
                                     : std::max(1u, std::thread::hardware_concurrency());
    std::size_t workers = std::min<std::size_t>(cores, indices.size());
    PageTextRecognizer::limitRecognitionThreads();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::unique_ptr<poppler::document> document;
        std::unique_ptr<PageTextRecognizer> engine;
        try {
            document = openDocument(file);
            engine = std::make_unique<PageTextRecognizer>();
        } catch (...) {
            return;
        }
        if (!document || document->is_locked()) {
            return;
        }
        for (std::size_t k = next++; k < indices.size(); k = next++) {
            if (stop.stop_requested()) {
                return;
            }
            int index = indices[k];
            try {
                std::unique_ptr<poppler::page> page(document->create_page(index));
                if (page) {
                    pages[static_cast<std::size_t>(index)].recognised =
                        performOCR(*page, index + 1, *engine);
                }
            } catch (...) {
                // The page keeps its text layer.
            }
        }
    };
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back(work);
    }
}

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
    std::vector<int> toRecognise;
    for (int index = 0; index < pageCount; ++index) {
        if (stop.stop_requested()) {
            throw CancellationError();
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
            toRecognise.push_back(index);
        }
    }
    document.reset();

    recogniseInParallel(fileURL, toRecognise, pages, recognitionThreads, stop);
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
