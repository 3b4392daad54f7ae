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

// Composed form and full case folding, so "CAFÉ" finds "café" written with a combining accent
// and "STRASSE" finds "Straße".
std::string comparable(const std::string& text) {
    const QString composed =
        QString::fromStdString(text).normalized(QString::NormalizationForm_C);
    return kestrova::unicode::caseFolded(composed.toStdString());
}

// A hit counts only when it starts and ends between user-perceived characters: "ge" is not in
// "gé" even though its bytes are.
bool containsWholeCharacters(const std::string& text, const std::string& probe) {
    std::vector<std::size_t> boundaries;
    for (auto at = text.find(probe); at != std::string::npos; at = text.find(probe, at + 1)) {
        if (boundaries.empty()) {
            boundaries = kestrova::unicode::graphemeBoundaries(text);
        }
        if (std::binary_search(boundaries.begin(), boundaries.end(), at) &&
            std::binary_search(boundaries.begin(), boundaries.end(), at + probe.size())) {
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
