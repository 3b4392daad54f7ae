// The static model vocabulary of OllamaManager: what is offered, what is recommended, and
// which installed tags are embedding models.
#include <array>

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/TextWords.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

// Built once, on the first call, and returned by reference, so callers may hold on to it. The
// order is part of the contract: recommendedModel() also addresses entries by index, so inserting
// or moving one means updating those indexes.
const std::vector<OllamaModelOption>& OllamaManager::standardModels() {
    static const std::vector<OllamaModelOption> models = {
        {"qwen3.5:2b", "Qwen 3.5 2B (Ultra-Fast / Compact)", "2B", 1'900'000'000, 2'700'000'000,
         8.0, false},
        {"qwen3.5:4b", "Qwen 3.5 4B (Fast / Multimodal-Ready)", "4B", 3'300'000'000, 5'200'000'000,
         8.0, false},
        {"qwen3:8b", "Qwen 3 8B (Balanced Reasoning)", "8B", 5'200'000'000, 8'900'000'000, 16.0,
         true},
        {"qwen3.5:9b", "Qwen 3.5 9B (Next-Gen Reasoning)", "9B", 6'600'000'000, 10'000'000'000,
         16.0, false},
        {"qwen3:14b", "Qwen 3 14B (High-Capacity Synthesis)", "14B", 9'300'000'000, 16'000'000'000,
         24.0, false},
    };
    return models;
}

// Both bounds of the middle band belong to it: 11.9 gives qwen3.5:4b, 12 and 20 give qwen3:8b,
// 20.5 gives qwen3:14b. The isRecommended flag plays no part here.
OllamaModelOption OllamaManager::recommendedModel(double ramGB) {
    std::string_view id = ramGB < 12 ? "qwen3.5:4b" : ramGB <= 20 ? "qwen3:8b" : "qwen3:14b";
    // Positions of the same three models in standardModels(), used when no entry carries the id.
    // The thresholds repeat those of the line above and must change with them.
    std::size_t fallbackIndex = ramGB < 12 ? 1 : ramGB <= 20 ? 2 : 4;
    const auto& models = standardModels();
    for (const OllamaModelOption& option : models) {
        if (option.id == id) {
            return option;
        }
    }
    return models.at(fallbackIndex);
}

bool OllamaManager::isEmbeddingModelTag(std::string_view tag) {
    std::string lower = unicode::lowercased(tag);
    std::string base = lower;
    // Cuts out the first non-empty part between colons: "Nomic-Embed-Text:latest" gives
    // "nomic-embed-text". A tag that is empty or all colons stays whole.
    std::size_t start = lower.find_first_not_of(':');
    if (start != std::string::npos) {
        std::size_t end = lower.find(':', start);
        base = lower.substr(start, end == std::string::npos ? end : end - start);
    }
    // Whole words are compared, wherever they stand in the name; the prefixes below add families
    // whose names lack such a word, such as "all-minilm".
    for (std::string_view word : words::splitLettersAndNumbers(base)) {
        if (word == "embed" || word == "embedding") {
            return true;
        }
    }
    constexpr std::array<std::string_view, 8> prefixes = {"nomic-embed",
                                                          "mxbai-embed",
                                                          "snowflake-arctic-embed",
                                                          "all-minilm",
                                                          "paraphrase-multilingual",
                                                          "bge-",
                                                          "gte-",
                                                          "e5-"};
    for (std::string_view prefix : prefixes) {
        if (std::string_view(base).starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// Keeps the order and any duplicates of the input.
std::vector<std::string> OllamaManager::filterChatModels(const std::vector<std::string>& tags) {
    std::vector<std::string> chat;
    for (const std::string& tag : tags) {
        if (!isEmbeddingModelTag(tag)) {
            chat.push_back(tag);
        }
    }
    return chat;
}

} // namespace kestrova
