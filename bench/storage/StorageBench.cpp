// Storage benchmarks. The library of 200,000 chunks (100,000 of them in one Matter) is built once
// per process into a temporary file and shared by every benchmark that names that size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "KestrovaEngine/storage/AcceleratedMath.h"
#include "bench/storage/SyntheticLibrary.h"

using namespace kestrova;
using namespace kestrova::bench;

namespace {

SyntheticLibrary& library(std::int64_t chunks) {
    static std::map<std::int64_t, std::unique_ptr<SyntheticLibrary>> libraries;
    std::unique_ptr<SyntheticLibrary>& library = libraries[chunks];
    if (!library) {
        const int documents = static_cast<int>(chunks / chunksPerDocument);
        library = std::make_unique<SyntheticLibrary>(documents, documents / 2);
    }
    return *library;
}

// The library for a vector search over `chunks` chunks in one Matter.
SyntheticLibrary& vectorLibrary(std::int64_t chunks) {
    return library(chunks * 2);
}

Document newDocument() {
    return Document("bench-new", "New document", "/new.pdf", "pdf", std::nullopt, 1 << 20,
                    std::string(64, 'e'), 40, "general", Date{9e8}, Date{9e8});
}

const std::vector<DocumentChunk>& newChunks(SyntheticLibrary& lib) {
    static std::map<SyntheticLibrary*, std::vector<DocumentChunk>> chunks;
    std::vector<DocumentChunk>& list = chunks[&lib];
    if (list.empty()) {
        list = lib.makeChunks("bench-new");
    }
    return list;
}

std::vector<VectorStore::ScoredChunk> searchMatter(SyntheticLibrary& lib,
                                                   const std::vector<float>& query) {
    return lib.store().searchVector(query, {}, std::string(embeddingModel),
                                    std::string("vector-matter"), 5);
}

void BM_SearchVector(benchmark::State& state) {
    SyntheticLibrary& lib = vectorLibrary(state.range(0));
    const std::vector<float> query = lib.randomUnitVector();
    searchMatter(lib, query); // the first search after the library was written fills the cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(searchMatter(lib, query));
    }
}

// The first search after a write: the cache is dropped and every vector is read from the file.
void BM_SearchVectorAfterWrite(benchmark::State& state) {
    SyntheticLibrary& lib = vectorLibrary(state.range(0));
    const std::vector<float> query = lib.randomUnitVector();
    const Document touched = *lib.store().fetchDocument("library-0");
    for (auto _ : state) {
        state.PauseTiming();
        lib.store().saveDocument(touched);
        state.ResumeTiming();
        benchmark::DoNotOptimize(searchMatter(lib, query));
    }
}

// The plain scan the vector search is measured against: the same vectors in one contiguous
// array, each scored by cosine similarity, the best five kept.
void BM_InMemoryScan(benchmark::State& state) {
    SyntheticLibrary& lib = vectorLibrary(state.range(0));
    const std::vector<float> query = lib.randomUnitVector();
    const std::vector<float>& vectors = lib.matterVectors();
    const std::size_t count = vectors.size() / dimensions;
    for (auto _ : state) {
        const float querySquares = AcceleratedMath::sumOfSquares(query.data(), dimensions);
        std::vector<std::pair<float, std::size_t>> best;
        for (std::size_t i = 0; i < count; ++i) {
            const float* v = vectors.data() + i * dimensions;
            const float score = AcceleratedMath::cosineFromParts(
                AcceleratedMath::dotProduct(query.data(), v, dimensions), querySquares,
                AcceleratedMath::sumOfSquares(v, dimensions));
            if (best.size() < 5 || score > best.back().first) {
                best.emplace_back(score, i);
                std::sort(best.begin(), best.end(),
                          [](auto& a, auto& b) { return a.first > b.first; });
                if (best.size() > 5) {
                    best.pop_back();
                }
            }
        }
        benchmark::DoNotOptimize(best);
    }
}

void BM_SaveChunks(benchmark::State& state) {
    SyntheticLibrary& lib = library(state.range(0));
    const std::vector<DocumentChunk>& chunks = newChunks(lib);
    for (auto _ : state) {
        state.PauseTiming();
        lib.store().saveDocument(newDocument());
        state.ResumeTiming();
        lib.store().saveChunks(chunks);
        state.PauseTiming();
        lib.store().deleteDocument("bench-new");
        state.ResumeTiming();
    }
}

void BM_DeleteDocument(benchmark::State& state) {
    SyntheticLibrary& lib = library(state.range(0));
    const std::vector<DocumentChunk>& chunks = newChunks(lib);
    for (auto _ : state) {
        state.PauseTiming();
        lib.store().saveDocument(newDocument());
        lib.store().saveChunks(chunks);
        state.ResumeTiming();
        lib.store().deleteDocument("bench-new");
    }
}

// The purge that follows a delete on the store's writer: the full-text index merged and the log
// emptied, timed whole. "steps" counts its slices and "slowestStepMs" is the longest one: the
// longest that a search or a write waits behind it.
void BM_PurgeAfterDelete(benchmark::State& state) {
    SyntheticLibrary& lib = library(state.range(0));
    const std::vector<DocumentChunk>& chunks = newChunks(lib);
    double steps = 0;
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lib.store().saveDocument(newDocument());
        lib.store().saveChunks(chunks);
        lib.store().deleteDocument("bench-new");
        state.ResumeTiming();
        bool more = true;
        while (more) {
            const auto start = std::chrono::steady_clock::now();
            more = lib.store().purgeDeletedTextStep();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            slowest = std::max(slowest, took.count());
            ++steps;
        }
    }
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["slowestStepMs"] = slowest;
}

// A natural question in the form the retriever runs it once FTS5 has refused the punctuation
// ("What is the notice period for termination of the lease?"), with its limit of 20.
void BM_SearchFTS(benchmark::State& state) {
    SyntheticLibrary& lib = library(state.range(0));
    const std::string query = "What is the notice period for termination of the lease";
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.store().searchFTS(query, {}, std::nullopt, 20));
    }
}

// The same question within one Matter of 100,000 chunks.
void BM_SearchFTSInMatter(benchmark::State& state) {
    SyntheticLibrary& lib = library(state.range(0));
    const std::string query = "What is the notice period for termination of the lease";
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            lib.store().searchFTS(query, {}, std::string("vector-matter"), 20));
    }
}

// The first chunk save of a store over a large existing file: it reads the full-text row map
// from the file once.
void BM_FirstSaveAfterOpen(benchmark::State& state) {
    SyntheticLibrary& lib = library(state.range(0));
    const DocumentChunk chunk = newChunks(lib).front();
    for (auto _ : state) {
        state.PauseTiming();
        lib.store().saveDocument(newDocument());
        VectorStore fresh(lib.database());
        state.ResumeTiming();
        fresh.saveChunks({chunk});
        state.PauseTiming();
        fresh.deleteDocument("bench-new");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SearchVector)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InMemoryScan)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchVectorAfterWrite)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChunks)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteDocument)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurgeAfterDelete)->Arg(0)->Arg(200000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFTS)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFTSInMatter)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSaveAfterOpen)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
