// Remembers how fast each model has really been, in the user-defaults domain, so that request
// duration estimates improve with use: a built-in default guessed from the model's name, the
// kind of engine and the machine's memory, blended with every finished answer's measured speed.
// Thread rules: any thread; one mutex is held for each whole read and each whole
// read-blend-write, so two measurements of one model never lose each other's update.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/retrieval/ModelThroughputProfile.h"

namespace kestrova {

class ModelThroughputStore final {
public:
    // Every profile lives under this prefix followed by the sanitised model id.
    static constexpr std::string_view storagePrefix = "KestrovaAI.throughput.";

    explicit ModelThroughputStore(std::shared_ptr<UserDefaults> userDefaults);
    ModelThroughputStore(const ModelThroughputStore&) = delete;
    ModelThroughputStore& operator=(const ModelThroughputStore&) = delete;

    // The stored profile of the model, or its default when none is stored or the stored data
    // does not decode. Nothing is written.
    ModelThroughputProfile profile(std::string_view modelId, bool isCloud,
                                   double hardwareRAMGB) const;

    // Blends one finished answer into the model's stored profile (35 % of the new measurement).
    // Ignored below 25 output tokens, for times that are not finite, or for a total of 0.1
    // seconds or less. A failed write keeps the old entry; nothing is reported.
    void recordMeasurement(std::string_view modelId, int inputTokens, int outputTokens,
                           double firstTokenLatencySeconds, double totalDurationSeconds,
                           double hardwareRAMGB, bool isCloud);

    // The built-in guess: the embedded engine 5000 / 300, a cloud engine 3000 / 75, a local
    // model 220 / 22 scaled by its size tag and by the machine's memory.
    static ModelThroughputProfile defaultProfile(std::string_view modelId, bool isCloud,
                                                 double hardwareRAMGB);

    // The key of a model: the prefix and the lower-cased id with every character other than a
    // letter, a number, "_" and "-" replaced by "_".
    static std::string storageKey(std::string_view modelId);

private:
    ModelThroughputProfile loadProfileLocked(std::string_view modelId, bool isCloud,
                                             double hardwareRAMGB) const;

    mutable std::mutex m_lock;
    std::shared_ptr<UserDefaults> m_userDefaults;
};

} // namespace kestrova
