/*
 * Converts stream finish reasons between the enum, its own four texts and the words a provider
 * sends. The exact parser searches with the printer's output, while the provider mapping
 * normalises its input first and always gives an answer.
 */
#include "KestrovaEngine/inference/InferenceTypes.h"

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

std::string_view rawValue(StreamFinishReason reason) {
    switch (reason) {
    case StreamFinishReason::stop:
        return "stop";
    case StreamFinishReason::length:
        return "length";
    case StreamFinishReason::cancelled:
        return "cancelled";
    case StreamFinishReason::unknown:
        return "unknown";
    }
    return "unknown";
}

std::optional<StreamFinishReason> streamFinishReasonFromRawValue(std::string_view raw) {
    // Comparing against rawValue() keeps one spelling per reason, so parsing and printing cannot
    // drift apart. A new enumerator must be added to this list as well.
    for (auto r : {StreamFinishReason::stop, StreamFinishReason::length,
                   StreamFinishReason::cancelled, StreamFinishReason::unknown}) {
        if (raw == rawValue(r)) {
            return r;
        }
    }
    return std::nullopt;
}

StreamFinishReason streamFinishReasonFromProvider(std::string_view providerReason) {
    std::string reason = unicode::lowercased(unicode::trim(providerReason));
    if (reason == "length" || reason == "max_tokens") {
        return StreamFinishReason::length;
    }
    if (reason == "stop" || reason == "eos" || reason == "end_turn" || reason == "stop_sequence") {
        return StreamFinishReason::stop;
    }
    // Unlisted words and empty text end here, so an unfamiliar provider never causes a failure.
    return StreamFinishReason::unknown;
}

} // namespace kestrova
