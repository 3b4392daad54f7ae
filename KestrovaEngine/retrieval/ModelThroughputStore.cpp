/*
 * A running estimate of each model's speed is kept in the user defaults as one JSON entry per
 * sanitised model id. A lookup returns that entry or, without a usable one, a guess from the id,
 * the cloud flag and the memory size. A measurement is blended into whatever the lookup would
 * return and written back, so the first one starts from the guess. Both public paths take m_lock
 * before calling loadProfileLocked, which relies on its caller holding it.
 */
#include "KestrovaEngine/retrieval/ModelThroughputStore.h"

#include <algorithm>
#include <cmath>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// "qwen2.5:14b" becomes "qwen2_5_14b". Entries are found again only through this mapping, so
// changing it would leave those already saved unread.
std::string sanitizeKey(std::string_view modelId) {
    std::string lower = unicode::lowercased(modelId);
    std::vector<std::size_t> bounds = unicode::graphemeBoundaries(lower);
    std::string out;
    out.reserve(lower.size());
    // A user-perceived character is kept whole when it begins with a letter or a number.
    for (std::size_t k = 1; k < bounds.size(); ++k) {
        std::string_view character(lower.data() + bounds[k - 1], bounds[k] - bounds[k - 1]);
        std::size_t i = 0;
        char32_t first = unicode::decodeNext(character, i);
        if (unicode::isLetter(first) || unicode::isNumber(first) || first == U'_' ||
            first == U'-') {
            out += character;
        } else {
            out += '_';
        }
    }
    return out;
}

// The tag counts where no digit stands before it and no letter or digit after it: "14b"
// matches "qwen2.5:14b", "4b" does not match "mistral-small:24b".
bool matchesSizeTag(std::string_view tag, std::string_view lowerId) {
    // The tag must not be empty, or the search position would not advance. For "4b" in
    // "mistral-small:24b" the hit is refused because of the 2 before it, and the search goes on
    // behind it.
    std::size_t from = 0;
    while (from <= lowerId.size()) {
        std::size_t at = lowerId.find(tag, from);
        if (at == std::string_view::npos) {
            return false;
        }
        bool numberBefore = false;
        if (at > 0) {
            // The character before: step back over UTF-8 continuation bytes.
            std::size_t start = at - 1;
            while (start > 0 && (static_cast<unsigned char>(lowerId[start]) & 0xC0) == 0x80) {
                --start;
            }
            std::size_t i = start;
            numberBefore = unicode::isNumber(unicode::decodeNext(lowerId, i));
        }
        bool alphanumericAfter = false;
        std::size_t after = at + tag.size();
        if (after < lowerId.size()) {
            char32_t c = unicode::decodeNext(lowerId, after);
            // "14b-instruct" passes because a hyphen is neither letter nor number; "14bit" is
            // refused because of the "i".
            alphanumericAfter = unicode::isLetter(c) || unicode::isNumber(c);
        }
        if (!numberBefore && !alphanumericAfter) {
            return true;
        }
        from = at + tag.size();
    }
    return false;
}

bool matchesAny(std::initializer_list<std::string_view> tags, std::string_view lowerId) {
    return std::any_of(tags.begin(), tags.end(),
                       [&](std::string_view tag) { return matchesSizeTag(tag, lowerId); });
}

} // namespace

ModelThroughputStore::ModelThroughputStore(std::shared_ptr<UserDefaults> userDefaults)
    : m_userDefaults(std::move(userDefaults)) {
}

std::string ModelThroughputStore::storageKey(std::string_view modelId) {
    return std::string(storagePrefix) + sanitizeKey(modelId);
}

ModelThroughputProfile ModelThroughputStore::defaultProfile(std::string_view modelId, bool isCloud,
                                                            double hardwareRAMGB) {
    std::string lower = unicode::lowercased(modelId);
    // This test comes before the cloud flag, so an id holding this name gets these rates either
    // way.
    if (lower.find("llama-metal-engine") != std::string::npos) {
        return ModelThroughputProfile(5000, 300);
    }
    if (isCloud) {
        return ModelThroughputProfile(3000, 75);
    }
    double decode = 22;
    // The large sizes are tested first, so an id that names both a large and a small size gets the
    // slower rate.
    if (matchesAny({"70b", "32b", "14b", "12b"}, lower)) {
        decode = 12;
    } else if (matchesAny({"4b", "3b", "2b"}, lower)) {
        decode = 45;
    }
    // A 14b model gets 220 and 12 tokens per second at 16 GB, and 275 and 15 at 32 GB; a 4b model
    // at 8 GB gets 165 and 33.75.
    double factor = hardwareRAMGB >= 32 ? 1.25 : (hardwareRAMGB <= 9 ? 0.75 : 1.0);
    return ModelThroughputProfile(220 * factor, decode * factor);
}

ModelThroughputProfile ModelThroughputStore::loadProfileLocked(std::string_view modelId,
                                                               bool isCloud,
                                                               double hardwareRAMGB) const {
    // A missing entry, text that is not JSON and JSON of the wrong shape all end at the default,
    // so a damaged entry is simply replaced by the next measurement that is saved.
    if (std::optional<Bytes> data = m_userDefaults->dataValue(storageKey(modelId))) {
        std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        if (std::optional<json::Value> value = json::tryParse(text)) {
            try {
                return ModelThroughputProfile::fromJson(*value);
            } catch (const json::JsonError&) {
            }
        }
    }
    return defaultProfile(modelId, isCloud, hardwareRAMGB);
}

ModelThroughputProfile ModelThroughputStore::profile(std::string_view modelId, bool isCloud,
                                                     double hardwareRAMGB) const {
    std::lock_guard lock(m_lock);
    return loadProfileLocked(modelId, isCloud, hardwareRAMGB);
}

void ModelThroughputStore::recordMeasurement(std::string_view modelId, int inputTokens,
                                             int outputTokens, double firstTokenLatencySeconds,
                                             double totalDurationSeconds, double hardwareRAMGB,
                                             bool isCloud) {
    // Such a run leaves the entry as it is. A NaN has to be stopped here because it would pass
    // through the min, max and clamp below.
    if (outputTokens < 25 || !std::isfinite(firstTokenLatencySeconds) ||
        !std::isfinite(totalDurationSeconds) || totalDurationSeconds <= 0.1) {
        return;
    }
    // At most nine tenths of the time count as reading, so some is left for writing even when the
    // whole answer arrives at once. With 1000 tokens in, 240 out, 2 s to the first token and 10 s
    // in all, the rates are 500 and 30.
    double prefillSeconds = std::min(firstTokenLatencySeconds, 0.9 * totalDurationSeconds);
    // A latency of zero or less would otherwise give a division by zero or a negative rate.
    if (prefillSeconds < 0.05) {
        prefillSeconds = 0.05;
    }
    const double decodeSeconds = std::max(totalDurationSeconds - prefillSeconds, 0.05);
    std::optional<double> measuredPrefill;
    // Without an input count there is no reading rate to measure, and the blend below keeps the
    // current one.
    if (inputTokens >= 1) {
        measuredPrefill = std::clamp(inputTokens / prefillSeconds, 25.0, 20000.0);
    }
    const double measuredDecode = std::clamp(outputTokens / decodeSeconds, 2.0, 1000.0);

    // The lock is held from the load to the write, so two measurements through this store cannot
    // both start from the same old entry and lose one of them.
    std::lock_guard lock(m_lock);
    ModelThroughputProfile current = loadProfileLocked(modelId, isCloud, hardwareRAMGB);
    double prefill = measuredPrefill ? 0.65 * current.prefillTokPerSec + 0.35 * *measuredPrefill
                                     : current.prefillTokPerSec;
    // The old rate keeps 65 % of the weight, which damps a single odd run: 12 with a measured 30
    // becomes 7.8 + 10.5 = 18.3.
    double decode = 0.65 * current.decodeTokPerSec + 0.35 * measuredDecode;
    ModelThroughputProfile next(prefill, decode);
    try {
        std::string encoded = json::dump(next.toJson());
        m_userDefaults->setData(storageKey(modelId), Bytes(encoded.begin(), encoded.end()));
    } catch (const std::exception&) {
        // The old entry stays; an estimate is no reason to fail an answer.
    }
}

} // namespace kestrova
