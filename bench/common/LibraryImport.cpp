#include "bench/common/LibraryImport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Matter.h"
#include "KestrovaEngine/platform/Sha256.h"
#include "KestrovaEngine/platform/Uuid.h"
#include "KestrovaEngine/storage/EmbeddingSpool.h"
#include "KestrovaEngine/storage/SecurityScopedURLResolver.h"
#include "bench/common/BenchEmbeddingService.h"

namespace kestrova::bench {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The SHA-256 of the file's bytes in lower-case hex; a new UUID string when it cannot be read,
// so an unreadable file still gets a hash that matches no other.
std::string contentHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return makeUuidString();
    }
    Sha256 sha;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        sha.update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return makeUuidString();
    }
    return Sha256::hex(sha.finish());
}

std::int64_t fileSize(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

} // namespace

LibraryImport::LibraryImport(const fs::path& database, std::string matterId,
                             InferenceService& embeddingService, int embedThreads)
    : m_matterId(matterIdOrDefault(std::move(matterId))), m_embeddingService(embeddingService),
      m_embedThreads(embedThreads > 0
                         ? embedThreads
                         : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))),
      m_folder(fs::absolute(database).parent_path()),
      m_database(std::make_unique<SQLiteDatabase>(database.string())),
      m_store(std::make_unique<VectorStore>(*m_database)) {
    auto matters = m_store->fetchMatters();
    bool known = std::any_of(matters.begin(), matters.end(),
                             [&](const Matter& m) { return m.id == m_matterId; });
    if (!known) {
        Date now = Date::now();
        m_store->saveMatter(Matter(m_matterId, m_matterId, now, now));
    }
}

LibraryImport::~LibraryImport() = default;

std::string LibraryImport::newDocumentId() {
    return makeUuidString();
}

// The chunks are shared out to the threads one at a time; the first failure stops the others
// from taking more and is passed on, so a failing file stores nothing.
void LibraryImport::embedAll(std::vector<DocumentChunk>& chunks, const std::string& model,
                             EmbeddingSpool& vectors) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorMutex;
    auto work = [&] {
        for (std::size_t i = next++; i < chunks.size() && !failed; i = next++) {
            try {
                vectors.put(i, m_embeddingService.generateEmbedding(chunks[i].textContent));
                chunks[i].embeddingModel = model;
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!firstError) {
                    firstError = std::current_exception();
                }
                failed = true;
            }
        }
    };
    std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(m_embedThreads), chunks.size());
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (std::size_t t = 0; t < threads; ++t) {
            pool.emplace_back(work);
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

ImportTimings LibraryImport::importFile(const fs::path& file, const std::string& documentId,
                                        std::vector<DocumentChunk> chunks,
                                        std::optional<std::int64_t> pdfPageCount) {
    auto storeStart = Clock::now();
    std::int64_t pages =
        pdfPageCount.value_or(std::max<std::int64_t>(1, static_cast<std::int64_t>(chunks.size())));
    Date now = Date::now();
    Document document(documentId, file.filename().string(), file.string(),
                      DocumentImportSupport::lowercasedExtension(file),
                      SecurityScopedURLResolver::makeBookmark(file), fileSize(file),
                      contentHash(file), pages, m_matterId, now, now);
    double hashMs = millisecondsSince(storeStart);
    ImportTimings timings = store(document, std::move(chunks));
    timings.storeMs += hashMs;
    return timings;
}

ImportTimings LibraryImport::store(const Document& document, std::vector<DocumentChunk> chunks) {
    ImportTimings timings;
    timings.documentId = document.id;
    auto embedStart = Clock::now();
    EmbeddingSpool vectors(m_folder, chunks.size());
    embedAll(chunks, embeddingModelOf(m_embeddingService), vectors);
    timings.embedMs = millisecondsSince(embedStart);

    // The document and its chunks in one transaction, each chunk taking its vector from the
    // spool as it is written and released once written.
    auto storeStart = Clock::now();
    m_store->saveDocumentWithChunks(document, std::move(chunks), vectors);
    timings.storeMs = millisecondsSince(storeStart);
    return timings;
}

} // namespace kestrova::bench
