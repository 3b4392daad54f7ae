#include <gtest/gtest.h>

#include <thread>

#include "KestrovaEngine/retrieval/ModelThroughputStore.h"
#include "tests/support/TempDir.h"

using namespace kestrova;

namespace {

struct Rates {
    double prefill;
    double decode;
};

void expectRates(const ModelThroughputProfile& p, Rates r, const std::string& label) {
    EXPECT_NEAR(p.prefillTokPerSec, r.prefill, 1e-9) << label;
    EXPECT_NEAR(p.decodeTokPerSec, r.decode, 1e-9) << label;
}

} // namespace

TEST(ModelThroughputStore, DefaultProfiles) {
    struct Case {
        std::string id;
        bool cloud;
        double ram;
        Rates expected;
    };
    std::vector<Case> cases = {
        {"ollama:qwen2.5:7b", false, 16, {220, 22}},
        {"ollama:qwen2.5:14b", false, 16, {220, 12}},
        {"ollama:gemma3:12b-instruct", false, 16, {220, 12}},
        {"ollama:llama3.2:3b", false, 16, {220, 45}},
        {"ollama:mistral-small:24b", false, 16, {220, 22}},
        {"ollama:phi4b", false, 16, {220, 45}},      // a letter before the tag still counts...
        {"ollama:qwen3:4bit", false, 16, {220, 22}}, // ...a letter after it does not
        {"ollama:x-4b-14b", false, 16, {220, 12}},   // the larger sizes are tried first
        {"ollama:QWEN2.5:70B", false, 32, {275, 15}},
        {"ollama:llama3.2:3b", false, 8, {165, 33.75}},
        {"ollama:other", false, 9, {165, 16.5}},
        {"ollama:other", false, 31.9, {220, 22}},
        {"ollama:other", false, 64, {275, 27.5}},
        {"OpenAI: gpt-4o", true, 8, {3000, 75}},
        {"llama-metal-engine", false, 8, {5000, 300}},
        {"Llama-Metal-Engine", true, 8, {5000, 300}},
    };
    for (const Case& c : cases) {
        expectRates(ModelThroughputStore::defaultProfile(c.id, c.cloud, c.ram), c.expected, c.id);
        ModelThroughputStore store(std::make_shared<UserDefaults>());
        expectRates(store.profile(c.id, c.cloud, c.ram), c.expected, c.id);
    }
}

TEST(ModelThroughputStore, Keys) {
    EXPECT_EQ(ModelThroughputStore::storageKey("ollama:Qwen2.5:7B"),
              "KestrovaAI.throughput.ollama_qwen2_5_7b");
    EXPECT_EQ(ModelThroughputStore::storageKey("qwen2_5_7b"),
              ModelThroughputStore::storageKey("Qwen2.5:7B"));
    EXPECT_EQ(ModelThroughputStore::storageKey("qwen2-5-7b"), "KestrovaAI.throughput.qwen2-5-7b");
    EXPECT_EQ(ModelThroughputStore::storageKey("Anthropic: Claude Ünï 😀"),
              "KestrovaAI.throughput.anthropic__claude_ünï__");
}

TEST(ModelThroughputStore, MeasurementsBlendIntoTheStoredEntry) {
    auto defaults = std::make_shared<UserDefaults>();
    ModelThroughputStore store(defaults);
    const std::string id = "ollama:qwen2.5:7b";
    store.recordMeasurement(id, 1000, 200, 2, 12, 16, false);
    expectRates(store.profile(id, false, 16), {318, 21.3}, "first measurement");
    // The entry is bytes of the JSON object, and it no longer depends on the machine.
    auto stored = defaults->dataValue("KestrovaAI.throughput.ollama_qwen2_5_7b");
    ASSERT_TRUE(stored.has_value());
    json::Value v = json::parse(std::string(stored->begin(), stored->end()));
    EXPECT_NEAR(v["prefillTokPerSec"].get<double>(), 318, 1e-9);
    expectRates(store.profile(id, false, 64), {318, 21.3}, "stored beats default");

    struct Case {
        std::string name;
        int input;
        int output;
        double first;
        double total;
        Rates expected; // from a default 220 / 22
    };
    std::vector<Case> cases = {
        {"20 output tokens change nothing", 1000, 20, 1, 5, {220, 22}},
        {"0.1 seconds change nothing", 1000, 200, 0.01, 0.1, {220, 22}},
        {"a time that is not finite changes nothing", 1000, 200, NAN, 5, {220, 22}},
        {"latency above the total is cut to 0.9 of it",
         900,
         100,
         50,
         10,
         {0.65 * 220 + 0.35 * 100, 0.65 * 22 + 0.35 * 100}},
        {"1 token per second contributes as 2", 0, 30, 0, 30.05, {220, 0.65 * 22 + 0.35 * 2}},
        {"5000 tokens per second contributes as 1000",
         10,
         5000,
         0.5,
         1.5,
         {0.65 * 220 + 0.35 * 25, 0.65 * 22 + 0.35 * 1000}},
        {"a tiny latency counts as 0.05 s",
         20000,
         100,
         0.001,
         1.05,
         {0.65 * 220 + 0.35 * 20000, 0.65 * 22 + 0.35 * 100}},
    };
    for (const Case& c : cases) {
        ModelThroughputStore fresh(std::make_shared<UserDefaults>());
        fresh.recordMeasurement(id, c.input, c.output, c.first, c.total, 16, false);
        expectRates(fresh.profile(id, false, 16), c.expected, c.name);
    }
}

TEST(ModelThroughputStore, UnreadableEntriesFallBackAndAreOverwritten) {
    auto defaults = std::make_shared<UserDefaults>();
    const std::string key = "KestrovaAI.throughput.m";
    ModelThroughputStore store(defaults);
    for (std::string bad : {R"({"prefillTokPerSec": 100})", "not json", R"([1, 2])"}) {
        defaults->setData(key, Bytes(bad.begin(), bad.end()));
        expectRates(store.profile("m", false, 16), {220, 22}, bad);
    }
    defaults->setString(key, R"({"prefillTokPerSec": 100, "decodeTokPerSec": 5})");
    expectRates(store.profile("m", false, 16), {220, 22}, "text is not data");
    store.recordMeasurement("m", 0, 100, 1, 11, 16, false);
    expectRates(store.profile("m", false, 16), {220, 0.65 * 22 + 0.35 * 10}, "overwritten");
}

TEST(ModelThroughputStore, ConcurrentMeasurementsAllCount) {
    kestrova::test::TempDir dir;
    auto defaults = std::make_shared<UserDefaults>(dir.file("defaults.json"));
    ModelThroughputStore store(defaults);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store] {
            for (int i = 0; i < 5; ++i) {
                store.recordMeasurement("m", 0, 1000, 0, 1.05, 16, false);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Twenty blends towards 1000 from 22: 1000 - 978 * 0.65^20.
    double expected = 1000 - 978 * std::pow(0.65, 20);
    EXPECT_NEAR(ModelThroughputStore(std::make_shared<UserDefaults>(dir.file("defaults.json")))
                    .profile("m", false, 16)
                    .decodeTokPerSec,
                expected, 1e-6);
}
