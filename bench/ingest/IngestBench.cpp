// Measures ingestion: expands the given files and folders as an import does, parses each file
// with the parser for its extension, and prints one JSON object per file, then a summary line:
//   {"file","type","pages","recognisedPages","emptyPages","chunks","tokens","parseMs","error"}
//   {"files","failed","pages","chunks","seconds","pagesPerSecond","peakRssMiB"}
// `error` is null on success, else the error's text. Exits 0 even when files fail, so a run over
// a corpus with broken files still reports. Options: --recognition-threads N (0: one per core).
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"
#include "KestrovaEngine/ingestion/PDFDocumentParser.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/EngineError.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

constexpr int kTargetTokens = 500;
constexpr int kOverlapTokens = 50;

struct Outcome {
    std::vector<DocumentChunk> chunks;
    std::int64_t pages = 0;
    std::int64_t recognisedPages = 0;
    std::int64_t emptyPages = 0;
};

struct Options {
    int recognitionThreads = 0;
    std::vector<fs::path> items;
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
    PDFParseResult r = parser.parseWithMetadata(file, "bench");
    return Outcome{std::move(r.chunks), r.pageCount, r.ocrPageCount, r.emptyPageCount};
}

Outcome parseMarkdown(const fs::path& file, const Options&) {
    Outcome o;
    o.chunks = MarkdownDocumentParser{kTargetTokens, kOverlapTokens}.parse(file, "bench");
    o.pages = sectionsOf(o.chunks);
    return o;
}

// Files without a parser of their own, chunked as one section, as an import does.
Outcome parsePlainText(const fs::path& file, const Options&) {
    Outcome o;
    std::int64_t index = 0;
    o.chunks = SemanticChunker::chunkText(DocumentImportSupport::extractPlainText(file), "bench",
                                          SemanticAnchor::heading("Section 1"), kTargetTokens,
                                          kOverlapTokens, index);
    o.pages = o.chunks.empty() ? 0 : 1;
    return o;
}

// The package formats have parsers of their own; until one is registered below, such a file is
// reported as not measured rather than read as plain text, which an import never does.
Outcome parserMissing(const fs::path& file, const Options&) {
    throw std::runtime_error("no parser for ." + DocumentImportSupport::lowercasedExtension(file) +
                             " files in this build");
}

using Parse = std::function<Outcome(const fs::path&, const Options&)>;

// The parser for each lower-cased extension; every other importable type is plain text.
const std::map<std::string, Parse>& parsers() {
    static const std::map<std::string, Parse> kParsers = {
        {"pdf", parsePDF},       {"md", parseMarkdown},   {"markdown", parseMarkdown},
        {"docx", parserMissing}, {"xlsx", parserMissing}, {"pptx", parserMissing},
        {"epub", parserMissing},
    };
    return kParsers;
}

std::string errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ValueError& e) {
        return e.errorDescription();
    } catch (const EngineError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB here
}

double rounded(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

void printLine(const nlohmann::ordered_json& line) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--recognition-threads" && i + 1 < argc) {
            options.recognitionThreads = std::atoi(argv[++i]);
        } else {
            options.items.emplace_back(arg);
        }
    }
    if (options.items.empty()) {
        std::fprintf(stderr,
                     "usage: vantorel-ingest-bench [--recognition-threads N] FILE|FOLDER...\n");
        return 2;
    }

    auto start = std::chrono::steady_clock::now();
    std::int64_t files = 0, failed = 0, pages = 0, chunks = 0;
    for (const fs::path& file : DocumentImportSupport::collectImportableURLs(options.items)) {
        std::string type = DocumentImportSupport::lowercasedExtension(file);
        auto found = parsers().find(type);
        Parse parse = found == parsers().end() ? Parse(parsePlainText) : found->second;
        nlohmann::ordered_json line;
        line["file"] = file.string();
        line["type"] = type;
        auto t0 = std::chrono::steady_clock::now();
        Outcome outcome;
        std::exception_ptr error;
        try {
            outcome = parse(file, options);
        } catch (...) {
            error = std::current_exception();
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        std::int64_t tokens = 0;
        for (const DocumentChunk& c : outcome.chunks) {
            tokens += c.tokenCount;
        }
        line["pages"] = outcome.pages;
        line["recognisedPages"] = outcome.recognisedPages;
        line["emptyPages"] = outcome.emptyPages;
        line["chunks"] = outcome.chunks.size();
        line["tokens"] = tokens;
        line["parseMs"] = rounded(ms, 1);
        line["error"] =
            error ? nlohmann::ordered_json(errorText(error)) : nlohmann::ordered_json(nullptr);
        printLine(line);
        ++files;
        failed += error ? 1 : 0;
        pages += outcome.pages;
        chunks += static_cast<std::int64_t>(outcome.chunks.size());
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    nlohmann::ordered_json summary;
    summary["files"] = files;
    summary["failed"] = failed;
    summary["pages"] = pages;
    summary["chunks"] = chunks;
    summary["seconds"] = rounded(seconds, 3);
    summary["pagesPerSecond"] =
        seconds > 0 ? rounded(static_cast<double>(pages) / seconds, 1) : 0.0;
    summary["peakRssMiB"] = rounded(peakRssMiB(), 1);
    printLine(summary);
    return 0;
}

// Fontconfig keeps its configuration for the life of the process once the PDF renderer asks it
// for a substitute font; in a sanitizer build that cache would be reported as a leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
