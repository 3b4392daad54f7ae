#include "KestrovaEngine/ingestion/SemanticChunker.h"

#include <algorithm>
#include <cstddef>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// One unit of packing: never empty, already trimmed. A segment that starts a paragraph is
// joined to the one before it with a blank line instead of a space.
struct TextSegment {
    std::string text;
    bool isParagraphStart = false;
};

int estimateTrimmed(std::string_view trimmed) {
    std::size_t n = unicode::graphemeCount(trimmed);
    return static_cast<int>((n + 3) / 4);
}

// Paragraphs are exactly the pieces between occurrences of "\n\n"; CR LF text therefore has
// none and falls through to sentences, which is deliberate.
std::vector<std::string> paragraphsOf(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find("\n\n", start);
        std::string piece = unicode::trim(
            text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        if (!piece.empty()) {
            out.push_back(std::move(piece));
        }
        if (at == std::string_view::npos) {
            break;
        }
        start = at + 2;
    }
    return out;
}

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    std::size_t wordStart = std::string_view::npos;
    while (i < text.size()) {
        std::size_t before = i;
        char32_t c = unicode::decodeNext(text, i);
        if (unicode::isWhiteSpace(c)) {
            if (wordStart != std::string_view::npos) {
                words.push_back(text.substr(wordStart, before - wordStart));
                wordStart = std::string_view::npos;
            }
        } else if (wordStart == std::string_view::npos) {
            wordStart = before;
        }
    }
    if (wordStart != std::string_view::npos) {
        words.push_back(text.substr(wordStart));
    }
    return words;
}

// Splits an oversized sentence into runs of whole words, and a word that alone exceeds the
// limit into pieces of `maxChars` characters.
void splitSentence(std::string_view sentence, int maxTokens, std::size_t maxChars, bool mark,
                   std::vector<TextSegment>& out) {
    bool first = true;
    auto emit = [&](std::string text) {
        out.push_back(TextSegment{std::move(text), first && mark});
        first = false;
    };
    std::string run;
    int runTokens = 0;
    for (std::string_view word : wordsOf(sentence)) {
        int wordTokens = estimateTrimmed(word);
        if (wordTokens <= maxTokens) {
            if (!run.empty() && runTokens + wordTokens > maxTokens) {
                emit(std::move(run));
                run.clear();
                runTokens = 0;
            }
            if (!run.empty()) {
                run += ' ';
            }
            run += word;
            runTokens += wordTokens;
            continue;
        }
        if (!run.empty()) {
            emit(std::move(run));
            run.clear();
            runTokens = 0;
        }
        std::vector<std::size_t> bounds = unicode::graphemeBoundaries(word);
        std::size_t clusters = bounds.size() - 1;
        for (std::size_t k = 0; k < clusters; k += maxChars) {
            std::size_t end = std::min(k + maxChars, clusters);
            emit(std::string(word.substr(bounds[k], bounds[end] - bounds[k])));
        }
    }
    if (!run.empty()) {
        emit(std::move(run));
    }
}

std::vector<TextSegment> splitIntoSegments(std::string_view text, int maxTokens) {
    std::size_t maxChars = std::max<std::size_t>(1, static_cast<std::size_t>(maxTokens) * 4);
    std::vector<TextSegment> out;
    std::vector<std::string> paragraphs = paragraphsOf(text);
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const std::string& paragraph = paragraphs[p];
        if (estimateTrimmed(paragraph) <= maxTokens) {
            out.push_back(TextSegment{paragraph, p != 0});
            continue;
        }
        std::vector<std::string> sentences;
        for (std::string_view s : unicode::sentences(paragraph)) {
            std::string trimmed = unicode::trim(s);
            if (!trimmed.empty()) {
                sentences.push_back(std::move(trimmed));
            }
        }
        if (sentences.empty()) {
            sentences.push_back(paragraph);
        }
        for (std::size_t k = 0; k < sentences.size(); ++k) {
            bool mark = k == 0 && p != 0;
            if (estimateTrimmed(sentences[k]) <= maxTokens) {
                out.push_back(TextSegment{std::move(sentences[k]), mark});
            } else {
                splitSentence(sentences[k], maxTokens, maxChars, mark, out);
            }
        }
    }
    return out;
}

DocumentChunk makeChunk(std::string text, int tokens, const std::string& documentId,
                        const SemanticAnchor& anchor, std::int64_t& index) {
    DocumentChunk chunk(documentId + "_chunk_" + std::to_string(index), documentId, index,
                        std::move(text), tokens, anchor, std::nullopt, "", Date::now());
    ++index;
    return chunk;
}

} // namespace

int SemanticChunker::estimateTokenCount(std::string_view text) {
    return estimateTrimmed(unicode::trim(text));
}

std::vector<DocumentChunk> SemanticChunker::chunkText(std::string_view text,
                                                      const std::string& documentId,
                                                      const SemanticAnchor& anchor,
                                                      int targetTokens, int overlapTokens,
                                                      std::int64_t& startingIndex) {
    std::vector<DocumentChunk> chunks;
    std::string trimmed = unicode::trim(text);
    if (trimmed.empty()) {
        return chunks;
    }
    const int target = std::max(targetTokens, 1);
    const int overlap = std::clamp(overlapTokens, 0, target - 1);

    int whole = estimateTrimmed(trimmed);
    if (whole <= target) {
        chunks.push_back(makeChunk(std::move(trimmed), whole, documentId, anchor, startingIndex));
        return chunks;
    }

    std::vector<TextSegment> segments = splitIntoSegments(trimmed, target);
    std::vector<int> estimates;
    estimates.reserve(segments.size());
    for (const TextSegment& s : segments) {
        estimates.push_back(estimateTrimmed(s.text));
    }

    std::size_t s = 0;
    while (s < segments.size()) {
        // The window: segment s whatever its size, then followers while the sum stays in target.
        std::size_t e = s + 1;
        long long sum = estimates[s];
        while (e < segments.size() && sum + estimates[e] <= target) {
            sum += estimates[e];
            ++e;
        }
        std::string joined = segments[s].text;
        for (std::size_t k = s + 1; k < e; ++k) {
            joined += segments[k].isParagraphStart ? "\n\n" : " ";
            joined += segments[k].text;
        }
        std::string chunkText = unicode::trim(joined);
        if (!chunkText.empty()) {
            int tokens = estimateTrimmed(chunkText);
            chunks.push_back(
                makeChunk(std::move(chunkText), tokens, documentId, anchor, startingIndex));
        }
        if (e >= segments.size()) {
            break;
        }
        std::size_t next = e;
        if (overlap > 0 && e - 1 > s) {
            // Carry the tail of the window that fits within the overlap; when not even the
            // last segment fits, it is carried whole so that neighbours always share text.
            next = e - 1;
            long long carried = 0;
            for (std::size_t c = e - 1; c > s; --c) {
                if (carried + estimates[c] > overlap) {
                    break;
                }
                carried += estimates[c];
                next = c;
            }
        }
        s = next;
    }
    return chunks;
}

} // namespace kestrova
