#include "KestrovaEngine/inference/ThinkingTagStreamParser.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

constexpr std::string_view kOpenTag = "<think>";
constexpr std::string_view kCloseTag = "</think>";

bool isBoundary(const std::vector<std::size_t>& boundaries, std::size_t offset) {
    return std::binary_search(boundaries.begin(), boundaries.end(), offset);
}

// The first occurrence of the tag that starts and ends on character boundaries.
std::optional<std::size_t> findTag(std::string_view buffer, std::string_view tag,
                                   const std::vector<std::size_t>& boundaries) {
    for (std::size_t at = buffer.find(tag); at != std::string_view::npos;
         at = buffer.find(tag, at + 1)) {
        if (isBoundary(boundaries, at) && isBoundary(boundaries, at + tag.size())) {
            return at;
        }
    }
    return std::nullopt;
}

// Where the longest proper prefix of the tag with which the buffer ends begins. The tag is
// ASCII, so k characters of it are k bytes; the held piece must begin on a character boundary.
std::optional<std::size_t> partialPrefixStart(std::string_view tag, std::string_view buffer,
                                              const std::vector<std::size_t>& boundaries) {
    std::size_t longest = std::min(buffer.size(), tag.size() - 1);
    for (std::size_t k = longest; k >= 1; --k) {
        std::size_t start = buffer.size() - k;
        if (buffer.substr(start) == tag.substr(0, k) && isBoundary(boundaries, start)) {
            return start;
        }
    }
    return std::nullopt;
}

} // namespace

void ThinkingTagStreamParser::emit(std::vector<InferenceStreamChunk>& out, std::string text) const {
    if (text.empty()) {
        return;
    }
    out.push_back(m_inThinkBlock ? InferenceStreamChunk::thinking(std::move(text))
                                 : InferenceStreamChunk::content(std::move(text)));
}

std::vector<InferenceStreamChunk> ThinkingTagStreamParser::feed(const std::string& fragment) {
    std::vector<InferenceStreamChunk> out;
    if (fragment.empty()) {
        return out;
    }
    m_buffer += fragment;
    while (!m_buffer.empty()) {
        // Most fragments hold no "<" at all: they pass without a look at character boundaries.
        if (m_buffer.find('<') == std::string::npos) {
            emit(out, std::move(m_buffer));
            m_buffer.clear();
            break;
        }
        std::string_view tag = m_inThinkBlock ? kCloseTag : kOpenTag;
        std::vector<std::size_t> boundaries = unicode::graphemeBoundaries(m_buffer);
        if (auto at = findTag(m_buffer, tag, boundaries)) {
            emit(out, m_buffer.substr(0, *at));
            m_inThinkBlock = !m_inThinkBlock;
            m_buffer.erase(0, *at + tag.size());
            continue;
        }
        if (auto start = partialPrefixStart(tag, m_buffer, boundaries)) {
            emit(out, m_buffer.substr(0, *start));
            m_buffer.erase(0, *start);
        } else {
            emit(out, std::move(m_buffer));
            m_buffer.clear();
        }
        break;
    }
    return out;
}

std::vector<InferenceStreamChunk> ThinkingTagStreamParser::finish() {
    std::vector<InferenceStreamChunk> out;
    emit(out, std::move(m_buffer));
    m_buffer.clear();
    return out;
}

} // namespace kestrova
