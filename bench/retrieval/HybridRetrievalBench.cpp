// Hybrid retrieval over a library of 100,000 chunks of about 500 tokens (100 documents of
// 1,000 chunks, 384-float vectors, all in one Matter), as the chat run asks it: top 5 within
// the Matter, over every document, with the embedding model as the filter. The embedding
// service is a stand-in that runs the on-device embedding path in process. Prints the time of
// retrieveScored (p50, p95 over 100 questions) and, measured apart with the same arguments, the
// time of its three parts: the full-text search (with its fallback), the embedding and the
// vector search.
//
// Run: build/release/bench/retrieval/vantorel-hybrid-bench [chunks]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/inference/LocalEmbedding.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/retrieval/HybridRetriever.h"
#include "bench/common/Arguments.h"
#include "bench/common/Percentile.h"
#include "bench/storage/SyntheticLibrary.h"

using namespace kestrova;
using Clock = std::chrono::steady_clock;

namespace {

// Deterministic unit vectors of the library's dimension, from the on-device embedding path.
class StandInEmbedder final : public InferenceService {
public:
    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>&,
                                        const std::vector<DocumentChunk>&,
                                        const InferenceParameters&) override {
        return AsyncStream<std::string>([](auto&) {});
    }
    std::vector<float> generateEmbedding(const std::string& text, std::stop_token) override {
        return embedding::localEmbedding(unicode::trim(text), bench::dimensions,
                                         platformNaturalLanguage());
    }
    ModelState currentModelState() const override { return ModelState::ready("stand-in"); }
    void unloadModel() override {}
};

// One hundred natural questions of the kind lawyers ask, over the library's vocabulary.
std::vector<std::string> questions() {
    const std::vector<std::string> openings = {"What is the",
                                               "When does the",
                                               "Who is responsible for the",
                                               "How long is the",
                                               "Can the tenant change the",
                                               "What happens after the",
                                               "Is there a",
                                               "Where is the",
                                               "Why would the landlord's",
                                               "Which party bears the"};
    const std::vector<std::string> subjects = {"notice period for termination?",
                                               "rent payment due?",
                                               "indemnification obligations?",
                                               "cure period after a material breach?",
                                               "liability cap for damages?",
                                               "written consent to an assignment?",
                                               "term of the lease?",
                                               "non-compete duration?",
                                               "security deposit's return?",
                                               "schedule of the premises' repairs?"};
    std::vector<std::string> out;
    for (const std::string& subject : subjects) {
        for (const std::string& opening : openings) {
            out.push_back(opening + " " + subject);
        }
    }
    return out;
}

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) {
        sum += v;
    }
    return sum / static_cast<double>(values.size());
}

void report(const char* name, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("  %-34s p50 %8.2f ms   p95 %8.2f ms   mean %8.2f ms\n", name,
                bench::percentile(values, 0.5), bench::percentile(values, 0.95), mean(values));
}

// Runs every question through retrieveScored and, apart, through its three parts; prints the
// times. `documentIds` empty searches the whole Matter.
void measure(bench::SyntheticLibrary& library, InferenceService& embedder,
             const std::vector<std::string>& asked, const std::vector<std::string>& documentIds,
             const char* title) {
    const std::string matter = "vector-matter";
    const std::string model = bench::embeddingModel;
    const int limit = HybridRetriever::candidateLimit(5);
    HybridRetriever retriever(library.store(), embedder, 60);
    std::vector<double> total, fullText, embed, vector;
    int fallbacks = 0;
    std::size_t fullTextHits = 0;
    for (const std::string& question : asked) {
        Clock::time_point t0 = Clock::now();
        std::vector<ScoredHybridChunk> results =
            retriever.retrieveScored(question, documentIds, 5, model, matter);
        total.push_back(millis(Clock::now() - t0));
        for (const ScoredHybridChunk& r : results) {
            fullTextHits += r.sparseRank ? 1 : 0;
        }

        // The parts, with the arguments retrieveScored uses.
        const std::string trimmed = unicode::trim(question);
        t0 = Clock::now();
        std::vector<DocumentChunk> rows;
        try {
            rows = library.store().searchFTS(trimmed, documentIds, matter, limit);
        } catch (const std::exception&) {
        }
        if (rows.empty()) {
            ++fallbacks;
            rows = library.store().searchFTS(HybridRetriever::fullTextFallbackQuery(trimmed),
                                             documentIds, matter, limit);
        }
        fullText.push_back(millis(Clock::now() - t0));

        t0 = Clock::now();
        std::vector<float> query = embedder.generateEmbedding(trimmed, {});
        embed.push_back(millis(Clock::now() - t0));

        t0 = Clock::now();
        auto hits = library.store().searchVector(query, documentIds, model, matter, limit);
        vector.push_back(millis(Clock::now() - t0));
        if (hits.empty() || rows.empty()) {
            std::printf("  warning: no %s hits for \"%s\"\n", hits.empty() ? "vector" : "full-text",
                        question.c_str());
        }
    }
    std::printf("%s (retrieveScored top 5, %zu questions):\n", title, asked.size());
    report("retrieveScored", total);
    report("  full-text search (with fallback)", fullText);
    report("  embedding (on-device path)", embed);
    report("  vector search", vector);
    std::printf("  questions that needed the fallback: %d of %zu; results with a full-text rank: "
                "%zu of %zu\n",
                fallbacks, asked.size(), fullTextHits, asked.size() * 5);
}

} // namespace

int main(int argc, char** argv) {
    const char* usage = "vantorel-hybrid-bench [CHUNKS=100000]";
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    // Whole documents of the synthetic library: fewer chunks than one would build none.
    const int chunks =
        bench::positionalCount(argc, argv, 1, "CHUNKS", 100000, bench::chunksPerDocument, usage);
    const int documents = static_cast<int>(chunks / bench::chunksPerDocument);
    const std::string matter = "vector-matter";
    const std::string model = bench::embeddingModel;

    std::printf("building a library of %d chunks...\n", documents * bench::chunksPerDocument);
    Clock::time_point built = Clock::now();
    bench::SyntheticLibrary library(documents, documents);
    std::printf("built in %.1f s\n", millis(Clock::now() - built) / 1000);

    StandInEmbedder embedder;
    HybridRetriever retriever(library.store(), embedder, 60);
    const std::vector<std::string> asked = questions();

    // The first vector search after the library was written fills the store's vector cache, as
    // the first question of a session does.
    Clock::time_point first = Clock::now();
    retriever.retrieveScored(asked[0], {}, 5, model, matter);
    std::printf("first retrieval (cold vector cache): %.1f ms\n", millis(Clock::now() - first));

    measure(library, embedder, asked, {}, "whole Matter");
    std::vector<std::string> attached;
    for (int d = 0; d < 5 && d < documents; ++d) {
        attached.push_back("library-" + std::to_string(d));
    }
    measure(library, embedder, asked, attached, "five attached documents (5,000 chunks)");
    return 0;
}
