/*
 * Builds model entries on request by joining a constant table with two inputs: the caller's memory
 * size, which picks one of four ratings per row, and the current base address, which is put in
 * front of the row's file name. The table is never written after its first use and needs no lock.
 * The base address is the only mutable state, and its reader and its writer take the same mutex.
 * Lookup by id searches the same freshly built list.
 */
#include "KestrovaEngine/inference/ModelCatalog.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace kestrova::ModelCatalog {
namespace {

struct BaseDefinition {
    const char* id;
    const char* name;
    const char* parameterSize;
    std::uint64_t memoryFootprintBytes;
    const char* fileName;
    // Ratings for R <= 10, 10 < R <= 18, 18 < R <= 26 and R > 26 GB.
    std::array<ModelSuitability, 4> byBand;

    ModelSuitability suitabilityEvaluator(double ramGB) const {
        // Upper bounds are inclusive: 18 GB is band 1 and 18.5 GB band 2, which moves the 14B row
        // from mayBeSlow to suggested.
        std::size_t band = ramGB <= 10 ? 0 : ramGB <= 18 ? 1 : ramGB <= 26 ? 2 : 3;
        return byBand[band];
    }
};

using S = ModelSuitability;
const std::array<BaseDefinition, 5>& definitions() {
    static const std::array<BaseDefinition, 5> list = {{
        {"qwen2.5-1.5b-instruct",
         "Qwen 2.5 1.5B Instruct",
         "1.5B",
         1'200'000'000,
         "qwen2.5-1.5b-instruct-q4_k_m.gguf",
         {S::suggested, S::runsWell, S::runsWell, S::runsWell}},
        {"llama-3.2-3b-instruct",
         "Llama 3.2 3B Instruct",
         "3B",
         2'200'000'000,
         "Llama-3.2-3B-Instruct-Q4_K_M.gguf",
         {S::runsWell, S::runsWell, S::runsWell, S::runsWell}},
        {"qwen2.5-7b-instruct",
         "Qwen 2.5 7B Instruct",
         "7B",
         4'700'000'000,
         "qwen2.5-7b-instruct-q4_k_m.gguf",
         {S::mayBeSlow, S::suggested, S::runsWell, S::runsWell}},
        {"qwen2.5-14b-instruct",
         "Qwen 2.5 14B Instruct",
         "14B",
         9'500'000'000,
         "qwen2.5-14b-instruct-q4_k_m.gguf",
         {S::tooLarge, S::mayBeSlow, S::suggested, S::runsWell}},
        {"qwen2.5-32b-instruct",
         "Qwen 2.5 32B Instruct",
         "32B",
         20'000'000'000,
         "qwen2.5-32b-instruct-q4_k_m.gguf",
         {S::tooLarge, S::tooLarge, S::mayBeSlow, S::suggested}},
    }};
    return list;
}

std::mutex& baseMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared string, so callers hold baseMutex() for as long as they use
// it.
std::string& base() {
    static std::string value = "https://huggingface.co/vantorel/local-models/resolve/main/";
    return value;
}

} // namespace

std::string downloadBaseURL() {
    std::lock_guard lock(baseMutex());
    // The copy for the caller is made before the lock is released.
    return base();
}

void setDownloadBaseURL(std::string newBase) {
    std::lock_guard lock(baseMutex());
    base() = std::move(newBase);
}

std::vector<LocalModelInfo> availableModels(double ramGB) {
    // Read once, so all entries of one call share a base even if it changes meanwhile. It is
    // joined as it stands and must bring its own trailing slash.
    std::string prefix = downloadBaseURL();
    std::vector<LocalModelInfo> models;
    for (const BaseDefinition& d : definitions()) {
        models.push_back({d.id, d.name, d.parameterSize, d.memoryFootprintBytes,
                          prefix + d.fileName, d.suitabilityEvaluator(ramGB)});
    }
    return models;
}

std::vector<LocalModelInfo> availableModels(const HardwareDetector& hardware) {
    return availableModels(hardware.physicalMemoryGB);
}

std::optional<LocalModelInfo> model(const std::string& id, double ramGB) {
    for (LocalModelInfo& info : availableModels(ramGB)) {
        if (info.id == id) {
            // The list is a temporary kept alive by the loop, so the entry can be moved out
            // instead of copied.
            return std::move(info);
        }
    }
    return std::nullopt;
}

} // namespace kestrova::ModelCatalog
