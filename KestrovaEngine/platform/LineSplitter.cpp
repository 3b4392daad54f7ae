/*
 * Splits pieces of a byte stream into lines, carrying the unfinished line and a trailing CR from
 * one feed() to the next. finish() must follow the last piece, or an unterminated last line stays
 * pending.
 */
#include "KestrovaEngine/platform/LineSplitter.h"

namespace kestrova {

void LineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
    std::size_t i = 0;
    if (m_afterCR && !bytes.empty()) {
        m_afterCR = false;
        if (bytes.front() == '\n') {
            i = 1;
        }
    }
    while (i < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            m_partial.append(bytes.substr(i));
            return;
        }
        if (m_partial.empty()) {
            lines.emplace_back(bytes.substr(i, end - i));
        } else {
            m_partial.append(bytes.substr(i, end - i));
            lines.push_back(std::move(m_partial));
            // A moved-from string has unspecified content, so it is emptied before reuse.
            m_partial.clear();
        }
        if (bytes[end] == '\r') {
            // The line is handed on without waiting for an LF: "ab\r" gives "ab" at once, and a
            // following "\ncd" only leaves "cd" pending.
            if (end + 1 == bytes.size()) {
                m_afterCR = true;
                return;
            }
            if (bytes[end + 1] == '\n') {
                ++end;
            }
        }
        i = end + 1;
    }
}

void LineSplitter::finish(std::vector<std::string>& lines) {
    if (!m_partial.empty()) {
        lines.push_back(std::move(m_partial));
    }
    m_partial.clear();
    m_afterCR = false;
}

} // namespace kestrova
