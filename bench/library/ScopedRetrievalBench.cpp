// Measures retrieval over one Matter in the three scopes a chat asks in: the whole Matter, one
// attached document and five attached documents (drawn at random from the Matter, the same
// draw for every run), each question of a file once per scope, as the chat run retrieves
// (top 5, fusion constant 60, the embedding service's model as the vector filter).
// For every question and scope it also checks the full-text ranking against the plain one: the
// chunks of the question's plain words (all of them, and those with weight) from the store's
// word search must equal those of searchFTS for the same words' OR query, in the same order.
// Prints one JSON line per scope, {"scope","queries","p50Ms","p95Ms","maxMs","fullTextP50Ms",
// "fullTextP95Ms"}, then {"compared","mismatches"} and {"residentMiB":{...}}: the process's
// resident memory after opening and its growth over the first search of each scope (the
// structures the store keeps between searches are built then).
// With --rankings FILE it also writes every retrieval's chunk ids, best first, one JSON line per
// question and scope ({"scope","question","chunks"}), for comparing two builds' rankings.
// Usage: vantorel-scoped-retrieval-bench --db PATH --queries FILE [--matter ID] [--rankings FILE]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/retrieval/HybridRetriever.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"
#include "bench/common/BenchEmbeddingService.h"
#include "bench/common/JsonLines.h"
#include "bench/common/Percentile.h"

using namespace kestrova;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kFusionConstant = 60;
constexpr int kTopK = 5;

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "vantorel-scoped-retrieval-bench: %s\n", message.c_str());
    std::exit(2);
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

std::vector<std::string> chunkIds(const std::vector<DocumentChunk>& chunks) {
    std::vector<std::string> ids;
    for (const DocumentChunk& c : chunks) {
        ids.push_back(c.id);
    }
    return ids;
}

std::vector<std::string> readQuestions(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        refuse("cannot read the questions in " + file.string());
    }
    std::vector<std::string> questions;
    std::string text;
    while (std::getline(in, text)) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (!line.is_object() || !line.contains("query") || !line["query"].is_string()) {
            refuse("a question line without a \"query\" text in " + file.string());
        }
        questions.push_back(line["query"].get<std::string>());
    }
    return questions;
}

struct Scope {
    std::string name;
    std::size_t documents; // 0: the whole Matter
};

} // namespace

int main(int argc, char** argv) {
    fs::path database, queries, rankingsFile;
    std::string matter = "general";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--db") {
            database = argv[i + 1];
        } else if (arg == "--queries") {
            queries = argv[i + 1];
        } else if (arg == "--matter") {
            matter = argv[i + 1];
        } else if (arg == "--rankings") {
            rankingsFile = argv[i + 1];
        } else {
            refuse("unknown option " + arg);
        }
    }
    if (database.empty() || queries.empty() || argc % 2 == 0) {
        refuse("usage: vantorel-scoped-retrieval-bench --db PATH --queries FILE [--matter ID] "
               "[--rankings FILE]");
    }
    if (!fs::is_regular_file(database)) {
        refuse("no library at " + database.string());
    }
    const std::vector<std::string> questions = readQuestions(queries);
    std::ofstream rankings;
    if (!rankingsFile.empty()) {
        rankings.open(rankingsFile);
        if (!rankings) {
            refuse("cannot write " + rankingsFile.string());
        }
    }

    SQLiteDatabase db(database.string());
    VectorStore store(db);
    std::vector<std::string> documents;
    for (const Document& d : store.fetchAllDocuments()) {
        if (d.matterId == matter) {
            documents.push_back(d.id);
        }
    }
    std::sort(documents.begin(), documents.end());
    if (documents.size() < 5) {
        refuse("the Matter " + matter + " needs at least five documents");
    }
    // Timed as vantorel-retrieval-bench times them: once the store holds the row map and every
    // word's row count, as it does a while after a library is opened.
    store.prepareSearches(std::chrono::minutes(2));
    std::shared_ptr<InferenceService> embedder = bench::makeApplicationEmbeddingService();
    const std::string model = bench::embeddingModelOf(*embedder);
    const int limit = HybridRetriever::candidateLimit(kTopK);

    std::mt19937 random(20261231);
    nlohmann::ordered_json resident;
    resident["afterOpening"] = bench::rounded(residentMiB(), 1);
    std::size_t compared = 0, mismatches = 0;
    for (const Scope& scope :
         {Scope{"whole Matter", 0}, Scope{"one document", 1}, Scope{"five documents", 5}}) {
        std::vector<double> times, fullTextTimes;
        const double residentBefore = residentMiB();
        for (const std::string& question : questions) {
            std::vector<std::string> attached;
            std::sample(documents.begin(), documents.end(), std::back_inserter(attached),
                        scope.documents, random);
            HybridRetriever retriever(store, *embedder, kFusionConstant);
            Clock::time_point start = Clock::now();
            const std::vector<ScoredHybridChunk> ranked =
                retriever.retrieveScored(question, attached, kTopK, model, matter);
            times.push_back(msSince(start));
            if (rankings.is_open()) {
                nlohmann::ordered_json line;
                line["scope"] = scope.name;
                line["question"] = question;
                line["chunks"] = nlohmann::json::array();
                for (const ScoredHybridChunk& hit : ranked) {
                    line["chunks"].push_back(hit.chunk.id);
                }
                rankings << line.dump() << '\n';
            }
            if (times.size() == 1) {
                resident[scope.name] = bench::rounded(residentMiB() - residentBefore, 1);
            }

            const std::vector<std::string> words =
                HybridRetriever::fullTextFallbackWords(unicode::trim(question));
            start = Clock::now();
            const std::vector<std::string> weighed =
                HybridRetriever::wordsWithWeight(words, store.fullTextTermCounts(words));
            const std::vector<DocumentChunk> found = store.searchFullTextWords(
                weighed.empty() ? words : weighed, attached, matter, limit);
            fullTextTimes.push_back(msSince(start));

            for (const std::vector<std::string>& asked : {words, weighed}) {
                if (asked.empty()) {
                    continue;
                }
                ++compared;
                if (chunkIds(store.searchFullTextWords(asked, attached, matter, limit)) !=
                    chunkIds(store.searchFTS(VectorStore::fullTextWordsQuery(asked), attached,
                                             matter, limit))) {
                    ++mismatches;
                    std::fprintf(stderr, "differs: %s in %zu documents\n",
                                 VectorStore::fullTextWordsQuery(asked).c_str(), attached.size());
                }
            }
        }
        std::sort(times.begin(), times.end());
        std::sort(fullTextTimes.begin(), fullTextTimes.end());
        nlohmann::ordered_json line;
        line["scope"] = scope.name;
        line["queries"] = times.size();
        line["p50Ms"] = bench::rounded(bench::percentile(times, 0.50), 2);
        line["p95Ms"] = bench::rounded(bench::percentile(times, 0.95), 2);
        line["maxMs"] = bench::rounded(times.empty() ? 0.0 : times.back(), 2);
        line["fullTextP50Ms"] = bench::rounded(bench::percentile(fullTextTimes, 0.50), 2);
        line["fullTextP95Ms"] = bench::rounded(bench::percentile(fullTextTimes, 0.95), 2);
        bench::printLine(line);
    }
    nlohmann::ordered_json check;
    check["compared"] = compared;
    check["mismatches"] = mismatches;
    bench::printLine(check);
    nlohmann::ordered_json memory;
    memory["residentMiB"] = resident;
    bench::printLine(memory);
    return mismatches == 0 ? 0 : 1;
}
