#include "KestrovaApp/viewer/MatchingChunk.h"

#include "KestrovaEngine/platform/UnicodeText.h"

#include <QString>

#include <algorithm>

namespace vantorel {

namespace {

// Shorter snippets are too common to point at one passage; the anchor decides for them.
constexpr std::size_t minimumProbeCharacters = 12;
constexpr std::size_t probeCharacters = 40;

const kestrova::DocumentChunk* firstWithAnchor(const std::vector<kestrova::DocumentChunk>& chunks,
                                               const kestrova::SemanticAnchor& target) {
    for (const auto& chunk : chunks) {
        if (chunk.anchor == target) {
            return &chunk;
        }
    }
    return nullptr;
}

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Composed form and full case folding, so "CAFÉ" finds "café" written with a combining accent
// and "STRASSE" finds "Straße". ASCII text, the usual case, needs neither.
std::string comparable(const std::string& text) {
    if (isAscii(text)) {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        return lower;
    }
    const QString composed =
        QString::fromStdString(text).normalized(QString::NormalizationForm_C);
    return kestrova::unicode::caseFolded(composed.toStdString());
}

// A hit counts only when it starts and ends between user-perceived characters: "ge" is not in
// "gé" even though its bytes are. In ASCII text only "\r\n" is one character of two bytes.
bool containsWholeCharacters(const std::string& text, const std::string& probe) {
    const bool ascii = isAscii(text);
    std::vector<std::size_t> boundaries;
    const auto isBoundary = [&](std::size_t at) {
        if (ascii) {
            return at == 0 || at >= text.size() || !(text[at - 1] == '\r' && text[at] == '\n');
        }
        if (boundaries.empty()) {
            boundaries = kestrova::unicode::graphemeBoundaries(text);
        }
        return std::binary_search(boundaries.begin(), boundaries.end(), at);
    };
    for (auto at = text.find(probe); at != std::string::npos; at = text.find(probe, at + 1)) {
        if (isBoundary(at) && isBoundary(at + probe.size())) {
            return true;
        }
    }
    return false;
}

const kestrova::DocumentChunk* firstHolding(const std::vector<kestrova::DocumentChunk>& chunks,
                                            const std::string& comparableProbe,
                                            const kestrova::SemanticAnchor* anchor) {
    for (const auto& chunk : chunks) {
        if (anchor && !(chunk.anchor == *anchor)) {
            continue;
        }
        if (containsWholeCharacters(comparable(chunk.textContent), comparableProbe)) {
            return &chunk;
        }
    }
    return nullptr;
}

// A citation's snippet is the opening of the passage it came from, and neighbouring chunks
// overlap, so the earlier neighbour usually contains it too: the chunk that begins with it is the
// cited one. Byte-exact, as the snippet was cut from that very text.
bool beginsWithWholeCharacters(const std::string& text, const std::string& trimmedSnippet) {
    const std::string_view body = kestrova::unicode::trimmedView(text);
    if (!body.starts_with(trimmedSnippet)) {
        return false;
    }
    const std::size_t end = trimmedSnippet.size();
    if (end == body.size()) {
        return true;
    }
    const auto next = static_cast<unsigned char>(body[end]);
    if (next < 0x80 && !(body[end - 1] == '\r' && next == '\n')) {
        return true;
    }
    const auto boundaries = kestrova::unicode::graphemeBoundaries(body);
    return std::binary_search(boundaries.begin(), boundaries.end(), end);
}

const kestrova::DocumentChunk*
firstBeginningWith(const std::vector<kestrova::DocumentChunk>& chunks,
                   const std::string& trimmedSnippet, const kestrova::SemanticAnchor* anchor) {
    for (const auto& chunk : chunks) {
        if ((!anchor || chunk.anchor == *anchor) &&
            beginsWithWholeCharacters(chunk.textContent, trimmedSnippet)) {
            return &chunk;
        }
    }
    return nullptr;
}

} // namespace

std::optional<std::string> matchingChunkId(const std::vector<kestrova::DocumentChunk>& chunks,
                                           const std::optional<kestrova::SemanticAnchor>& target,
                                           const std::optional<std::string>& snippet) {
    if (!target) {
        return std::nullopt;
    }
    if (snippet) {
        const std::string trimmed = kestrova::unicode::trim(*snippet);
        if (kestrova::unicode::graphemeCount(trimmed) >= minimumProbeCharacters) {
            if (const auto* chunk = firstBeginningWith(chunks, trimmed, &*target)) {
                return chunk->id;
            }
            if (const auto* chunk = firstBeginningWith(chunks, trimmed, nullptr)) {
                return chunk->id;
            }
            const std::string probe =
                comparable(kestrova::unicode::graphemePrefix(trimmed, probeCharacters));
            if (const auto* chunk = firstHolding(chunks, probe, &*target)) {
                return chunk->id;
            }
            if (const auto* chunk = firstHolding(chunks, probe, nullptr)) {
                return chunk->id;
            }
        }
    }
    if (const auto* chunk = firstWithAnchor(chunks, *target)) {
        return chunk->id;
    }
    return std::nullopt;
}

} // namespace vantorel
