// Fills a library with synthetic documents for the measurements at scale: each document's text
// is sentences drawn at random from the given text files (real contract text gives the
// full-text index a realistic vocabulary), cut by the chunker under one heading, embedded by
// the application's embedding service and stored through the VectorStore, as an import stores.
// Prints one summary line: {"documents","chunks","seconds"}; progress goes to standard error.
// Usage: vantorel-library-fill --db PATH --chunks N [--matter ID] [--chunks-per-document N]
//        TEXT_FILE|FOLDER...
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/Sha256.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "bench/common/Arguments.h"
#include "bench/common/BenchEmbeddingService.h"
#include "bench/common/JsonLines.h"
#include "bench/common/LibraryImport.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// 500 tokens less an overlap of 50 leave about 450 new ones per chunk, which at roughly four
// characters a token gives the 1,800 characters main() reckons with. Change either and the 1900 in
// its text loop has to follow.
constexpr int kTargetTokens = 500;
constexpr int kOverlapTokens = 50;

int fail(const std::string& message) {
    std::fprintf(stderr, "vantorel-library-fill: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string database, matter = "general";
    int chunksWanted = -1, perDocument = 100;
    std::vector<fs::path> sources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!arg.starts_with("--")) {
            sources.emplace_back(arg);
            continue;
        }
        if (i + 1 >= argc) {
            return fail(arg + " needs a value");
        }
        std::string value = argv[++i];
        if (arg == "--db") {
            database = value;
        } else if (arg == "--matter") {
            matter = value;
        } else if (arg == "--chunks" || arg == "--chunks-per-document") {
            std::optional<int> n = bench::parseCount(value);
            if (!n || *n < 1) {
                return fail(arg + " needs a whole number of at least 1, not '" + value + "'");
            }
            (arg == "--chunks" ? chunksWanted : perDocument) = *n;
        } else {
            return fail("unknown option " + arg);
        }
    }
    // chunksWanted is still -1 when --chunks was not given, so this catches a missing option; a
    // bad value has already ended the run above.
    if (database.empty() || chunksWanted < 1 || sources.empty()) {
        return fail("usage: vantorel-library-fill --db PATH --chunks N [--matter ID] "
                    "[--chunks-per-document N] TEXT_FILE|FOLDER...");
    }

    std::vector<std::string> sentences;
    // Folders can bring in importable files of other types; only plain text and Markdown are read
    // for sentences.
    for (const fs::path& file : DocumentImportSupport::collectImportableURLs(sources)) {
        std::string type = DocumentImportSupport::lowercasedExtension(file);
        if (type != "txt" && type != "md") {
            continue;
        }
        std::string text = DocumentImportSupport::extractPlainText(file);
        for (std::string_view s : unicode::sentences(text)) {
            std::string trimmed = unicode::trim(s);
            // Counts bytes, not characters, and drops short scraps such as bare clause numbers.
            if (trimmed.size() >= 20) {
                sentences.push_back(std::move(trimmed));
            }
        }
    }
    // Has to come before `pick` is made: with no sentences, size() - 1 would wrap round to a huge
    // upper bound.
    if (sentences.empty()) {
        return fail("no sentences in the given text files");
    }

    auto service = bench::makeApplicationEmbeddingService();
    bench::LibraryImport library(database, matter, *service, 0);
    // The fixed seed makes runs over the same sentences comparable. A second run into the same
    // library starts the same sequence again, so its documents repeat earlier text.
    std::mt19937_64 random(20261231);
    std::uniform_int_distribution<std::size_t> pick(0, sentences.size() - 1);

    // Started after the sources are read and the service is made, so "seconds" covers composing,
    // chunking and storing only.
    auto start = std::chrono::steady_clock::now();
    int stored = 0, documents = 0;
    while (stored < chunksWanted) {
        // The last document takes the remainder: 250 chunks at 100 per document ask for 100, 100
        // and 50. If a text gives fewer chunks than asked, `stored` grows by less and the loop
        // makes up the difference in later documents.
        int size = std::min(perDocument, chunksWanted - stored);
        std::string id = bench::LibraryImport::newDocumentId();
        // About 1,800 characters per chunk after the overlap: a little over `size` chunks' worth,
        // trimmed to `size` below.
        std::string text;
        // For 100 chunks this gathers at least 190,000 bytes where about 180,000 are needed, some
        // five chunks to spare.
        while (text.size() < static_cast<std::size_t>(size) * 1900) {
            text += sentences[pick(random)];
            text += ' ';
        }
        std::int64_t index = 0;
        std::vector<DocumentChunk> chunks = SemanticChunker::chunkText(
            text, id, SemanticAnchor::heading("Section 1"), kTargetTokens, kOverlapTokens, index);
        if (chunks.size() > static_cast<std::size_t>(size)) {
            chunks.resize(static_cast<std::size_t>(size));
        }
        Date now = Date::now();
        // Size and digest describe the whole text, including any tail whose chunks were trimmed
        // off, while the chunk count is the trimmed one. Names count from 1 in every run, so the
        // id tells documents of different runs apart.
        Document document(id, "synthetic-" + std::to_string(documents + 1) + ".txt",
                          "/synthetic/synthetic-" + std::to_string(documents + 1) + ".txt", "txt",
                          std::nullopt, static_cast<std::int64_t>(text.size()),
                          Sha256::hex(Sha256::digest(text)),
                          static_cast<std::int64_t>(chunks.size()), library.matterId(), now, now);
        // Counted before the chunks are moved into store(), after which their size can't be relied
        // on.
        stored += static_cast<int>(chunks.size());
        library.store(document, std::move(chunks));
        ++documents;
        if (documents % 100 == 0) {
            std::fprintf(stderr, "%d chunks in %d documents\n", stored, documents);
        }
    }
    // The ordered type keeps the keys as inserted; plain nlohmann::json would sort them by name.
    nlohmann::ordered_json summary;
    summary["documents"] = documents;
    summary["chunks"] = stored;
    summary["seconds"] = bench::rounded(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3);
    bench::printLine(summary);
    return 0;
}
