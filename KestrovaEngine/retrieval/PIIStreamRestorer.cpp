#include "KestrovaEngine/retrieval/PIIStreamRestorer.h"

namespace kestrova {
namespace {

// A placeholder's longest tail after "[" that is still worth waiting for.
constexpr std::size_t maxPendingCharacters = 24;

bool mayStillBecomePlaceholder(std::string_view afterBracket) {
    if (afterBracket.size() > maxPendingCharacters) {
        return false;
    }
    for (char c : afterBracket) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string PIIStreamRestorer::processChunk(std::string_view piece) {
    std::lock_guard lock(m_mutex);
    m_buffer += piece;
    std::string restored = PIIRedactionSession::restorePlaceholders(m_buffer, m_reverseMap);
    std::size_t bracket = restored.rfind('[');
    // Every byte of a pending tail must be ASCII, so counting bytes counts characters.
    if (bracket != std::string::npos &&
        mayStillBecomePlaceholder(std::string_view(restored).substr(bracket + 1))) {
        m_buffer = restored.substr(bracket);
        restored.resize(bracket);
        return restored;
    }
    m_buffer.clear();
    return restored;
}

std::string PIIStreamRestorer::flush() {
    std::lock_guard lock(m_mutex);
    std::string restored = PIIRedactionSession::restorePlaceholders(m_buffer, m_reverseMap);
    m_buffer.clear();
    return restored;
}

} // namespace kestrova
