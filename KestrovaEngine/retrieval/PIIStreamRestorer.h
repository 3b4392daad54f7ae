// Restores masking placeholders in a streamed answer whose pieces may cut a placeholder
// anywhere ("[PER" + "SON_1]"): it holds back a tail that may still become a placeholder and
// passes everything else on at once, restored.
// Thread rules: one mutex guards the held-back tail; calls are processed in the order they
// take it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "KestrovaEngine/retrieval/PIIRedactionSession.h"

namespace kestrova {

class PIIStreamRestorer final {
public:
    explicit PIIStreamRestorer(PlaceholderMap reverseMap) : m_reverseMap(std::move(reverseMap)) {}
    PIIStreamRestorer(const PIIStreamRestorer&) = delete;
    PIIStreamRestorer& operator=(const PIIStreamRestorer&) = delete;

    // The text that can be shown now, after the next piece of the stream.
    std::string processChunk(std::string_view piece);
    // The rest of the stream; the restorer is empty afterwards.
    std::string flush();

private:
    const PlaceholderMap m_reverseMap;
    std::mutex m_mutex;
    std::string m_buffer;
};

} // namespace kestrova
