// How many 500-token chunks per second one core turns into word-vector sums: the table's lookup
// and accumulation alone (pieces split beforehand), and the engine's whole local embedding path.
// Chunks are cut from the contracts of the corpus.
// Run: VANTOREL_CORPUS_DIR=/path/to/corpus build/release/bench/wordtable/bench_wordtable
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/LocalEmbedding.h"
#include "KestrovaEngine/platform/TextWords.h"
#include "KestrovaEngine/platform/EmbeddedWordTable.h"
#include "KestrovaEngine/platform/NaturalLanguage.h"
#include "KestrovaEngine/platform/WordTable.h"

namespace {

// 500 tokens of the engine's estimate (a quarter of the characters).
constexpr std::size_t kChunkCharacters = 2000;

std::vector<std::string> loadChunks() {
    std::vector<std::string> chunks;
    // The corpus sits beside the repository; a worktree elsewhere names it in the environment.
    const char* corpus = std::getenv("VANTOREL_CORPUS_DIR");
    const std::filesystem::path folder =
        std::filesystem::path(corpus != nullptr ? corpus : VANTOREL_CORPUS_DIR) /
        "contracts-cuad-sample";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt" && entry.path().filename() != "SOURCE.txt") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream file(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        // Cut at the first white space after the length, so no word is split.
        std::size_t start = 0;
        while (start + kChunkCharacters < text.size()) {
            std::size_t end = text.find_first_of(" \n\t", start + kChunkCharacters);
            if (end == std::string::npos) {
                break;
            }
            chunks.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    if (chunks.empty()) {
        throw std::runtime_error("no contract text under " + folder.string());
    }
    return chunks;
}

const std::vector<std::string>& chunks() {
    static const std::vector<std::string> all = loadChunks();
    return all;
}

void BM_AccumulatePieces(benchmark::State& state) {
    const kestrova::WordEmbedding& table = *kestrova::platformNaturalLanguage().wordEmbedding("en");
    std::vector<std::vector<std::string>> pieces;
    std::size_t pieceCount = 0;
    for (const std::string& chunk : chunks()) {
        pieces.emplace_back();
        for (std::string_view p : kestrova::words::splitAlphanumeric(chunk)) {
            pieces.back().emplace_back(p);
        }
        pieceCount += pieces.back().size();
    }
    std::vector<double> sum(table.dimension());
    std::size_t next = 0;
    std::size_t pieceTotal = 0;
    std::size_t known = 0;
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (const std::string& p : pieces[next]) {
            known += table.accumulate(p, sum) ? 1 : 0;
        }
        pieceTotal += pieces[next].size();
        benchmark::DoNotOptimize(sum.data());
        next = (next + 1) % pieces.size();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.counters["pieces_per_chunk"] = double(pieceCount) / double(pieces.size());
    state.counters["known_share"] = double(known) / double(pieceTotal);
    state.counters["pieces_per_s"] =
        benchmark::Counter(double(pieceTotal), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AccumulatePieces);

// The whole local path as the engine runs it for a chunk: split, sum, resample to 384 entries,
// normalise (asking for the word embedding afresh on every call).
void BM_LocalEmbedding(benchmark::State& state) {
    const std::vector<std::string>& all = chunks();
    const kestrova::NaturalLanguageServices& services = kestrova::platformNaturalLanguage();
    std::size_t next = 0;
    for (auto _ : state) {
        std::vector<float> v = kestrova::embedding::localEmbedding(all[next], 384, services);
        benchmark::DoNotOptimize(v.data());
        next = (next + 1) % all.size();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.counters["chunks"] = double(all.size());
}
BENCHMARK(BM_LocalEmbedding);

// What the first use of the word embedding costs a process: reading the embedded table and
// building its index.
void BM_LoadTable(benchmark::State& state) {
    for (auto _ : state) {
        kestrova::WordTable table(kestrova::embeddedWordTable());
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.counters["table_bytes"] = double(kestrova::embeddedWordTable().size());
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
