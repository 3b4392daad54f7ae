// Measures retrieval over a library as the chat run retrieves: for each question of a file it
// runs the hybrid retriever (fusion constant 60, the embedding service's model as the vector
// filter, one Matter) and prints one JSON object per question, then a summary line:
//   {"id","ms","results":[{"chunkId","documentId","title","score","denseRank","sparseRank",
//                          "anchor","text"}]}
//   {"queries","p50Ms","p95Ms","maxMs"}
// The question file holds one JSON object per line: {"id": ..., "query": "...",
// "documentIds": [...]} (documentIds optional; absent or empty searches the whole Matter).
// Blank lines are skipped. The questions run one after another with no write in between, once
// the store holds what it reads once per library (see VectorStore::prepareSearches).
// --vector-cache-mib N bounds the memory the store keeps vectors in between searches (default:
// the store's own bound, as the application runs it; 0 turns the cache off).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/retrieval/HybridRetriever.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"
#include "bench/common/Arguments.h"
#include "bench/common/BenchEmbeddingService.h"
#include "bench/common/JsonLines.h"
#include "bench/common/Percentile.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

constexpr float kFusionConstant = 60;

struct Question {
    nlohmann::ordered_json id;
    std::string query;
    std::vector<std::string> documentIds;
};

struct Options {
    fs::path database;
    fs::path queries;
    int topK = 5;
    std::string matterId = "general";
    std::size_t vectorCacheBytes = VectorStore::defaultVectorCacheBytes();
};

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "vantorel-retrieval-bench: %s\n", message.c_str());
    std::exit(2);
}

void usage() {
    refuse("usage: vantorel-retrieval-bench --db PATH --queries FILE [--top-k N] [--matter ID] "
           "[--vector-cache-mib N]");
}

Options readOptions(int argc, char** argv) {
    Options options;
    bool haveDatabase = false, haveQueries = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            refuse(arg.starts_with("--") ? arg + " needs a value" : "unexpected argument " + arg);
        }
        std::string value = argv[++i];
        if (arg == "--db") {
            options.database = value;
            haveDatabase = true;
        } else if (arg == "--queries") {
            options.queries = value;
            haveQueries = true;
        } else if (arg == "--top-k") {
            std::optional<int> n = bench::parseCount(value);
            if (!n || *n < 1) {
                refuse("--top-k needs a whole number of at least 1, not '" + value + "'");
            }
            options.topK = *n;
        } else if (arg == "--matter") {
            options.matterId = value;
        } else if (arg == "--vector-cache-mib") {
            std::optional<int> n = bench::parseCount(value);
            if (!n) {
                refuse("--vector-cache-mib needs a whole number, not '" + value + "'");
            }
            options.vectorCacheBytes = static_cast<std::size_t>(*n) * 1024 * 1024;
        } else {
            refuse(arg.starts_with("--") ? "unknown option " + arg : "unexpected argument " + arg);
        }
    }
    if (!haveDatabase || !haveQueries) {
        usage();
    }
    // Opening would create an empty library; a missing file is a mistake in the arguments.
    if (!fs::is_regular_file(options.database)) {
        refuse("no library at " + options.database.string());
    }
    return options;
}

// Every question is read and checked before the first one runs, so a bad line stops the run
// before it prints anything.
std::vector<Question> readQuestions(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        refuse("cannot read the questions in " + file.string());
    }
    std::vector<Question> questions;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::string where = file.string() + " line " + std::to_string(number);
        nlohmann::ordered_json line = nlohmann::ordered_json::parse(text, nullptr, false);
        if (!line.is_object()) {
            refuse(where + ": not a JSON object");
        }
        if (!line.contains("query") || !line["query"].is_string()) {
            refuse(where + ": \"query\" must be a text");
        }
        Question q;
        q.id = line.value("id", nlohmann::ordered_json(nullptr));
        q.query = line["query"].get<std::string>();
        if (line.contains("documentIds") && !line["documentIds"].is_null()) {
            const auto& ids = line["documentIds"];
            if (!ids.is_array() ||
                !std::all_of(ids.begin(), ids.end(), [](const auto& v) { return v.is_string(); })) {
                refuse(where + ": \"documentIds\" must be a list of texts");
            }
            for (const auto& v : ids) {
                q.documentIds.push_back(v.get<std::string>());
            }
        }
        questions.push_back(std::move(q));
    }
    return questions;
}

nlohmann::ordered_json rankOrNull(const std::optional<int>& rank) {
    return rank ? nlohmann::ordered_json(*rank) : nlohmann::ordered_json(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    Options options = readOptions(argc, argv);
    std::vector<Question> questions = readQuestions(options.queries);

    std::unique_ptr<SQLiteDatabase> database;
    std::unique_ptr<VectorStore> store;
    std::map<std::string, std::string> titles;
    bool matterHoldsChunks = false;
    try {
        database = std::make_unique<SQLiteDatabase>(options.database.string());
        store = std::make_unique<VectorStore>(*database, options.vectorCacheBytes);
        for (const Document& d : store->fetchAllDocuments()) {
            titles[d.id] = d.title;
            // Usually settled by the Matter's first document.
            if (!matterHoldsChunks && d.matterId == options.matterId) {
                matterHoldsChunks = store->chunkCount(d.id) > 0;
            }
        }
    } catch (...) {
        std::fprintf(stderr, "vantorel-retrieval-bench: cannot open the library %s: %s\n",
                     options.database.c_str(), bench::errorText(std::current_exception()).c_str());
        return 1;
    }
    // Empty results would otherwise look like a retrieval that found nothing.
    if (!matterHoldsChunks) {
        std::fprintf(stderr,
                     "vantorel-retrieval-bench: the Matter \"%s\" holds no chunk in %s; every "
                     "question will find nothing (another Matter: --matter ID)\n",
                     options.matterId.c_str(), options.database.c_str());
    }
    // The store reads the full-text row map and every word's row count in the background once
    // it opens and once a search first needs them; a library the user has had open for a while
    // has them, so the questions are timed then, as are those of
    // vantorel-scoped-retrieval-bench.
    store->prepareSearches(std::chrono::minutes(2));
    std::shared_ptr<InferenceService> embeddingService = bench::makeApplicationEmbeddingService();
    const std::string model = bench::embeddingModelOf(*embeddingService);

    std::vector<double> times;
    for (const Question& q : questions) {
        // A retriever per question, as the chat run makes one for every retrieval.
        HybridRetriever retriever(*store, *embeddingService, kFusionConstant);
        auto start = std::chrono::steady_clock::now();
        std::vector<ScoredHybridChunk> results;
        try {
            results = retriever.retrieveScored(q.query, q.documentIds, options.topK, model,
                                               options.matterId);
        } catch (...) {
            std::fprintf(stderr, "vantorel-retrieval-bench: question %s failed: %s\n",
                         q.id.dump().c_str(), bench::errorText(std::current_exception()).c_str());
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        times.push_back(ms);

        nlohmann::ordered_json line;
        line["id"] = q.id;
        line["ms"] = bench::rounded(ms, 2);
        line["results"] = nlohmann::ordered_json::array();
        for (const ScoredHybridChunk& r : results) {
            nlohmann::ordered_json hit;
            hit["chunkId"] = r.chunk.id;
            hit["documentId"] = r.chunk.documentId;
            auto title = titles.find(r.chunk.documentId);
            hit["title"] = title == titles.end() ? nlohmann::ordered_json(nullptr)
                                                 : nlohmann::ordered_json(title->second);
            hit["score"] = r.score;
            hit["denseRank"] = rankOrNull(r.denseRank);
            hit["sparseRank"] = rankOrNull(r.sparseRank);
            hit["anchor"] = nlohmann::ordered_json::parse(json::dump(r.chunk.anchor.toJson()));
            hit["text"] = r.chunk.textContent;
            line["results"].push_back(std::move(hit));
        }
        bench::printLine(line);
    }

    std::sort(times.begin(), times.end());
    nlohmann::ordered_json summary;
    summary["queries"] = times.size();
    summary["p50Ms"] = bench::rounded(bench::percentile(times, 0.50), 2);
    summary["p95Ms"] = bench::rounded(bench::percentile(times, 0.95), 2);
    summary["maxMs"] = bench::rounded(times.empty() ? 0.0 : times.back(), 2);
    bench::printLine(summary);
    return 0;
}
