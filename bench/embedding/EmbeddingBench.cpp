// Embedding rate of the on-device path for chunks of about 500 tokens (about 2,000 characters,
// the chunker's size), on one thread and on several at once, as the import runs it.
// Run: build/release/bench/embedding/bench_embedding   (items_per_second = vectors per second)
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "KestrovaEngine/inference/EmbeddingMath.h"
#include "KestrovaEngine/inference/LlamaMetalEngine.h"
#include "KestrovaEngine/inference/LocalEmbedding.h"

namespace {

// Distinct chunks of contract prose, each about 2,000 characters (500 estimated tokens).
const std::vector<std::string>& chunks() {
    static const std::vector<std::string> list = [] {
        const std::string paragraph =
            "The Supplier shall deliver the Products to the Buyer's facility no later than thirty "
            "(30) days after receipt of each Purchase Order, and title and risk of loss shall pass "
            "upon delivery. The Buyer may inspect the Products within ten (10) business days and "
            "reject any nonconforming units by written notice describing the defect in reasonable "
            "detail. Invoices are payable net forty-five (45) days; late amounts accrue interest "
            "at "
            "one and one-half percent (1.5%) per month or the highest rate permitted by law. ";
        std::vector<std::string> out;
        for (int c = 0; c < 64; ++c) {
            std::string text = "Section " + std::to_string(c + 1) + ". ";
            int k = 0;
            while (text.size() < 2000) {
                text += paragraph.substr(static_cast<std::size_t>((c * 37 + k * 11) % 80));
                ++k;
            }
            text.resize(2000);
            out.push_back(text);
        }
        return out;
    }();
    return list;
}

void BM_LocalEmbedding500Tokens(benchmark::State& state) {
    const auto& texts = chunks();
    const auto& services = kestrova::platformNaturalLanguage();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        auto v = kestrova::embedding::localEmbedding(texts[i % texts.size()], 384, services);
        benchmark::DoNotOptimize(v.data());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocalEmbedding500Tokens)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

// The same through the embedding service as the application builds it (an engine with the
// model "apple-nlembedding", 384 dimensions and the 300-second idle timer that every call
// re-arms), shared by all threads.
void BM_EmbeddingService500Tokens(benchmark::State& state) {
    static const auto engine = kestrova::LlamaMetalEngine::create(
        {.baseURL = *kestrova::WebAddress::parse("http://127.0.0.1:11434"),
         .chatModel = "qwen2.5:7b",
         .session = kestrova::HttpSession::shared(),
         .autoStartGuardrail = false,
         .fallbackToExtractive = true});
    const auto& texts = chunks();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        auto v = engine->generateEmbedding(texts[i % texts.size()]);
        benchmark::DoNotOptimize(v.data());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmbeddingService500Tokens)->Threads(1)->Threads(8)->UseRealTime();

void BM_HashedEmbeddingShortQuery(benchmark::State& state) {
    for (auto _ : state) {
        auto v = kestrova::embedding::generateHashedEmbedding("When does the lease term end?", 384);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashedEmbeddingShortQuery);

} // namespace

BENCHMARK_MAIN();
