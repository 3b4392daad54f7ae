// Measures ingestion: expands the given files and folders as an import does, parses each file
// with the parser for its extension, and prints one JSON object per file, then a summary line:
//   {"file","type","pages","recognisedPages","emptyPages","chunks","tokens","parseMs","error"}
//   {"files","failed","pages","chunks","seconds","pagesPerSecond","peakRssMiB"}
// `error` is null on success, else the error's text. Exits 0 even when files fail, so a run over
// a corpus with broken files still reports. Options: --recognition-threads N (0: one per core).
// With --db PATH [--matter ID] [--embed-threads N] every parsed file is also imported into that
// library (see LibraryImport): the file line gains "documentId", "embedMs" and "storeMs", the
// summary "chunksPerSecond", and a file whose import fails counts no pages or chunks. Progress
// (the number of files found, then each file as it starts) goes to standard error.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/PDFDocumentParser.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "bench/common/Arguments.h"
#include "bench/common/BenchEmbeddingService.h"
#include "bench/common/JsonLines.h"
#include "bench/common/LibraryImport.h"

using namespace kestrova;
using kestrova::bench::printLine;
using kestrova::bench::rounded;
namespace fs = std::filesystem;

namespace {

constexpr int kTargetTokens = 500;
constexpr int kOverlapTokens = 50;
constexpr int kRowsPerBatch = 50;

struct Outcome {
    std::vector<DocumentChunk> chunks;
    std::int64_t pages = 0;
    std::int64_t recognisedPages = 0;
    std::int64_t emptyPages = 0;
};

struct Options {
    int recognitionThreads = 0;
    std::vector<fs::path> items;
    std::optional<fs::path> database;
    std::string matterId = "general";
    int embedThreads = 0;
    std::string documentId = "bench"; // the id the chunks of the file at hand carry
};

// Sections of a parser without page counts: the number of distinct anchors.
std::int64_t sectionsOf(const std::vector<DocumentChunk>& chunks) {
    std::set<std::string> anchors;
    for (const DocumentChunk& c : chunks) {
        anchors.insert(c.anchor.toJson().dump());
    }
    return static_cast<std::int64_t>(anchors.size());
}

Outcome parsePDF(const fs::path& file, const Options& options) {
    PDFDocumentParser parser{kTargetTokens, kOverlapTokens, 20, options.recognitionThreads};
    PDFParseResult r = parser.parseWithMetadata(file, options.documentId);
    return Outcome{std::move(r.chunks), r.pageCount, r.ocrPageCount, r.emptyPageCount};
}

Outcome parseMarkdown(const fs::path& file, const Options& options) {
    Outcome o;
    o.chunks =
        MarkdownDocumentParser{kTargetTokens, kOverlapTokens}.parse(file, options.documentId);
    o.pages = sectionsOf(o.chunks);
    return o;
}

// Files without a parser of their own, chunked as one section, as an import does.
Outcome parsePlainText(const fs::path& file, const Options& options) {
    Outcome o;
    std::int64_t index = 0;
    o.chunks = SemanticChunker::chunkText(DocumentImportSupport::extractPlainText(file),
                                          options.documentId, SemanticAnchor::heading("Section 1"),
                                          kTargetTokens, kOverlapTokens, index);
    o.pages = o.chunks.empty() ? 0 : 1;
    return o;
}

// The package formats: sections counted as the distinct anchors, like Markdown.
Outcome sectioned(std::vector<DocumentChunk> chunks) {
    Outcome o;
    o.chunks = std::move(chunks);
    o.pages = sectionsOf(o.chunks);
    return o;
}

const OfficeDocumentParser kOffice(kTargetTokens, kOverlapTokens, kRowsPerBatch);

Outcome parseDocx(const fs::path& file, const Options& options) {
    return sectioned(kOffice.parseDocx(file, options.documentId));
}
Outcome parseXlsx(const fs::path& file, const Options& options) {
    return sectioned(kOffice.parseXlsx(file, options.documentId));
}
Outcome parsePptx(const fs::path& file, const Options& options) {
    return sectioned(kOffice.parsePptx(file, options.documentId));
}
Outcome parseEpub(const fs::path& file, const Options& options) {
    return sectioned(
        EPUBDocumentParser{kTargetTokens, kOverlapTokens}.parse(file, options.documentId));
}

using Parse = std::function<Outcome(const fs::path&, const Options&)>;

// The parser for each lower-cased extension; every other importable type is plain text.
const std::map<std::string, Parse>& parsers() {
    static const std::map<std::string, Parse> kParsers = {
        {"pdf", parsePDF},   {"md", parseMarkdown}, {"markdown", parseMarkdown},
        {"docx", parseDocx}, {"xlsx", parseXlsx},   {"pptx", parsePptx},
        {"epub", parseEpub},
    };
    return kParsers;
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB here
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    bool matterGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> value;
        if (arg.starts_with("--")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vantorel-ingest-bench: %s needs a value\n", arg.c_str());
                return 2;
            }
            value = argv[++i];
        }
        if (arg == "--recognition-threads" || arg == "--embed-threads") {
            std::optional<int> n = bench::parseCount(*value);
            if (!n) {
                std::fprintf(stderr, "vantorel-ingest-bench: %s needs a whole number, not '%s'\n",
                             arg.c_str(), value->c_str());
                return 2;
            }
            (arg == "--embed-threads" ? options.embedThreads : options.recognitionThreads) = *n;
        } else if (arg == "--db") {
            options.database = fs::path(*value);
        } else if (arg == "--matter") {
            options.matterId = *value;
            matterGiven = true;
        } else if (value) {
            std::fprintf(stderr, "vantorel-ingest-bench: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            options.items.emplace_back(arg);
        }
    }
    if (options.items.empty() || (matterGiven && !options.database)) {
        std::fprintf(stderr, "usage: vantorel-ingest-bench [--recognition-threads N] [--db PATH "
                             "[--matter ID] [--embed-threads N]] FILE|FOLDER...\n");
        return 2;
    }

    std::shared_ptr<InferenceService> embeddingService;
    std::unique_ptr<bench::LibraryImport> library;
    if (options.database) {
        try {
            embeddingService = bench::makeApplicationEmbeddingService();
            library = std::make_unique<bench::LibraryImport>(
                *options.database, options.matterId, *embeddingService, options.embedThreads);
        } catch (...) {
            std::fprintf(stderr, "vantorel-ingest-bench: cannot open the library %s: %s\n",
                         options.database->c_str(),
                         bench::errorText(std::current_exception()).c_str());
            return 1;
        }
    }

    auto start = std::chrono::steady_clock::now();
    std::int64_t files = 0, failed = 0, pages = 0, chunks = 0;
    // Progress on standard error, so a run over a large folder shows where it is while standard
    // output carries only the figures.
    std::fprintf(stderr, "vantorel-ingest-bench: finding the files to read...\n");
    const std::vector<fs::path> toRead =
        DocumentImportSupport::collectImportableURLs(options.items);
    std::fprintf(stderr, "vantorel-ingest-bench: %zu files to read\n", toRead.size());
    for (const fs::path& file : toRead) {
        std::fprintf(stderr, "[%lld/%zu] %s\n", static_cast<long long>(files + 1), toRead.size(),
                     file.c_str());
        std::string type = DocumentImportSupport::lowercasedExtension(file);
        auto found = parsers().find(type);
        Parse parse = found == parsers().end() ? Parse(parsePlainText) : found->second;
        Options fileOptions = options;
        if (library) {
            fileOptions.documentId = bench::LibraryImport::newDocumentId();
        }
        nlohmann::ordered_json line;
        line["file"] = file.string();
        line["type"] = type;
        auto t0 = std::chrono::steady_clock::now();
        Outcome outcome;
        std::exception_ptr error;
        try {
            outcome = parse(file, fileOptions);
        } catch (...) {
            error = std::current_exception();
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        std::int64_t tokens = 0;
        for (const DocumentChunk& c : outcome.chunks) {
            tokens += c.tokenCount;
        }
        const std::size_t chunkCount = outcome.chunks.size();
        std::optional<bench::ImportTimings> imported;
        if (library && !error) {
            try {
                // Handed over, not copied: the import holds the chunks once, as the
                // application's does, so the peak memory is the import's own.
                imported = library->importFile(
                    file, fileOptions.documentId, std::move(outcome.chunks),
                    type == "pdf" ? std::optional(outcome.pages) : std::nullopt);
            } catch (...) {
                error = std::current_exception();
            }
        }
        line["pages"] = outcome.pages;
        line["recognisedPages"] = outcome.recognisedPages;
        line["emptyPages"] = outcome.emptyPages;
        line["chunks"] = chunkCount;
        line["tokens"] = tokens;
        line["parseMs"] = rounded(ms, 1);
        if (library) {
            line["documentId"] = imported ? nlohmann::ordered_json(imported->documentId)
                                          : nlohmann::ordered_json(nullptr);
            line["embedMs"] = rounded(imported ? imported->embedMs : 0.0, 1);
            line["storeMs"] = rounded(imported ? imported->storeMs : 0.0, 1);
        }
        line["error"] = error ? nlohmann::ordered_json(bench::errorText(error))
                              : nlohmann::ordered_json(nullptr);
        printLine(line);
        ++files;
        failed += error ? 1 : 0;
        if (!library || imported) {
            pages += outcome.pages;
            chunks += static_cast<std::int64_t>(chunkCount);
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto perSecond = [&](std::int64_t count) {
        return seconds > 0 ? rounded(static_cast<double>(count) / seconds, 1) : 0.0;
    };
    nlohmann::ordered_json summary;
    summary["files"] = files;
    summary["failed"] = failed;
    summary["pages"] = pages;
    summary["chunks"] = chunks;
    summary["seconds"] = rounded(seconds, 3);
    summary["pagesPerSecond"] = perSecond(pages);
    if (library) {
        summary["chunksPerSecond"] = perSecond(chunks);
    }
    summary["peakRssMiB"] = rounded(peakRssMiB(), 1);
    printLine(summary);
    return 0;
}

// Fontconfig keeps its configuration for the life of the process once the PDF renderer asks it
// for a substitute font; in a sanitizer build that cache would be reported as a leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
