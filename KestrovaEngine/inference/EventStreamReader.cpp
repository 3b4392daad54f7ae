/*
 * Passes bytes through the line splitter and turns each completed line into at most one payload.
 * The completed lines sit in a member buffer that take empties after every call.
 */
#include "KestrovaEngine/inference/EventStreamReader.h"

#include "KestrovaEngine/inference/RunnerSupport.h"
#include "KestrovaEngine/platform/TextEncoding.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

void EventStreamReader::feed(std::string_view bytes, std::vector<std::string>& payloads) {
    m_lines.feed(bytes, m_completed);
    take(m_completed, payloads);
}

void EventStreamReader::finish(std::vector<std::string>& payloads) {
    m_lines.finish(m_completed);
    take(m_completed, payloads);
}

void EventStreamReader::take(std::vector<std::string>& lines,
                             std::vector<std::string>& payloads) {
    for (std::string& line : lines) {
        // Validity is checked on whole lines, so a multi-byte character cut between two reads is
        // not mistaken for invalid bytes.
        if (!unicode::isValidUtf8(line)) {
            line = encoding::replacingInvalidUtf8(line);
        }
        if (auto payload = RunnerSupport::dataPayload(line)) {
            payloads.push_back(std::move(*payload));
        }
    }
    lines.clear();
}

} // namespace kestrova
