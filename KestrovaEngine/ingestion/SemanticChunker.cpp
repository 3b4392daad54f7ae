#include "KestrovaEngine/ingestion/SemanticChunker.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "KestrovaEngine/ingestion/ChunkList.h"
#include "KestrovaEngine/ingestion/TextBreaks.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// One unit of packing: never empty, already trimmed. A segment that starts a paragraph is
// joined to the one before it with a blank line instead of a space.
struct TextSegment {
    std::string text;
    bool isParagraphStart = false;
    int tokens = 0; // the estimate of `text` by itself
};

int estimateFromCount(std::size_t characters) {
    return static_cast<int>((characters + 3) / 4);
}

int estimateTrimmed(std::string_view trimmed) {
    return estimateFromCount(unicode::graphemeCount(trimmed));
}

// The estimate of a trimmed text when it is at most maxTokens; otherwise some value above it.
// Counting stops past the limit, so a paragraph of hundreds of megabytes costs no more than
// one of a few thousand characters.
int estimateUpTo(std::string_view trimmed, int maxTokens) {
    std::size_t limit = static_cast<std::size_t>(maxTokens) * 4;
    return estimateFromCount(characterCountUpTo(trimmed, limit));
}

// Cuts a trimmed text into segments no larger than maxTokens, handing each to `emit` as soon as
// it is found: paragraphs (between occurrences of "\n\n"; CR LF text therefore has none and
// falls through to sentences, which is deliberate), else sentences, else runs of whole words,
// else pieces of maxTokens x 4 characters of an overlong word. Only the segment at hand is ever
// held, never a list of all of them.
template <typename Emit> class Segmenter {
public:
    Segmenter(int maxTokens, Emit& emit)
        : m_maxTokens(maxTokens),
          m_maxChars(std::max<std::size_t>(1, static_cast<std::size_t>(maxTokens) * 4)),
          m_emit(emit) {}

    void run(std::string_view text) {
        std::size_t paragraphNumber = 0;
        std::size_t start = 0;
        while (true) {
            std::size_t at = text.find("\n\n", start);
            std::string_view paragraph = unicode::trimmedView(
                text.substr(start, at == std::string_view::npos ? text.npos : at - start));
            if (!paragraph.empty()) {
                addParagraph(paragraph, paragraphNumber++ != 0);
            }
            if (at == std::string_view::npos) {
                break;
            }
            start = at + 2;
        }
    }

private:
    void addParagraph(std::string_view paragraph, bool isParagraphStart) {
        int tokens = estimateUpTo(paragraph, m_maxTokens);
        if (tokens <= m_maxTokens) {
            m_emit(TextSegment{std::string(paragraph), isParagraphStart, tokens});
            return;
        }
        BreakWalker walker(BreakWalker::Kind::sentence, paragraph);
        bool anySentence = false;
        if (walker.usable()) {
            std::optional<std::size_t> from = walker.next();
            while (from) {
                std::optional<std::size_t> to = walker.next();
                if (!to) {
                    break;
                }
                std::string_view sentence = unicode::trimmedView(paragraph.substr(*from, *to - *from));
                if (!sentence.empty()) {
                    addSentence(sentence, !anySentence && isParagraphStart);
                    anySentence = true;
                }
                from = to;
            }
        }
        if (!anySentence) {
            addSentence(paragraph, isParagraphStart);
        }
    }

    void addSentence(std::string_view sentence, bool mark) {
        int tokens = estimateUpTo(sentence, m_maxTokens);
        if (tokens <= m_maxTokens) {
            m_emit(TextSegment{std::string(sentence), mark, tokens});
            return;
        }
        splitSentence(sentence, mark);
    }

    // Runs of whole words at most maxTokens (each word estimated by itself), and a word that
    // alone exceeds it in pieces of maxChars characters. Only the first segment of the
    // sentence carries its paragraph mark.
    void splitSentence(std::string_view sentence, bool mark) {
        bool first = true;
        auto emit = [&](std::string text) {
            int tokens = estimateTrimmed(text);
            m_emit(TextSegment{std::move(text), first && mark, tokens});
            first = false;
        };
        std::string run;
        int runTokens = 0;
        auto word = [&](std::string_view w) {
            int wordTokens = estimateUpTo(w, m_maxTokens);
            if (wordTokens <= m_maxTokens) {
                if (!run.empty() && runTokens + wordTokens > m_maxTokens) {
                    emit(std::move(run));
                    run.clear();
                    runTokens = 0;
                }
                if (!run.empty()) {
                    run += ' ';
                }
                run += w;
                runTokens += wordTokens;
                return;
            }
            if (!run.empty()) {
                emit(std::move(run));
                run.clear();
                runTokens = 0;
            }
            cutWord(w, emit);
        };
        std::size_t i = 0;
        std::size_t wordStart = std::string_view::npos;
        while (i < sentence.size()) {
            std::size_t before = i;
            char32_t c = unicode::decodeNext(sentence, i);
            if (unicode::isWhiteSpace(c)) {
                if (wordStart != std::string_view::npos) {
                    word(sentence.substr(wordStart, before - wordStart));
                    wordStart = std::string_view::npos;
                }
            } else if (wordStart == std::string_view::npos) {
                wordStart = before;
            }
        }
        if (wordStart != std::string_view::npos) {
            word(sentence.substr(wordStart));
        }
        if (!run.empty()) {
            emit(std::move(run));
        }
    }

    // Pieces of maxChars user-perceived characters, the last holding the rest; one code point
    // counts as one character when the platform cannot walk the word.
    template <typename EmitPiece> void cutWord(std::string_view word, EmitPiece& emit) {
        BreakWalker walker(BreakWalker::Kind::character, word);
        std::size_t pieceStart = 0;
        std::size_t characters = 0;
        auto boundary = [&](std::size_t at) {
            if (at == 0) {
                return;
            }
            if (++characters == m_maxChars || at == word.size()) {
                emit(std::string(word.substr(pieceStart, at - pieceStart)));
                pieceStart = at;
                characters = 0;
            }
        };
        if (walker.usable()) {
            while (std::optional<std::size_t> at = walker.next()) {
                boundary(*at);
            }
        }
        // Without a walker (or should it stop early) the rest goes by code points.
        std::size_t i = pieceStart;
        while (i < word.size()) {
            unicode::decodeNext(word, i);
            boundary(i);
        }
    }

    const int m_maxTokens;
    const std::size_t m_maxChars;
    Emit& m_emit;
};

// Packs segments greedily into chunks as they arrive and starts each following chunk a few
// segments back, holding only the segments from the current window's start onwards.
class ChunkPacker {
public:
    ChunkPacker(int target, int overlap, const std::string& documentId,
                const SemanticAnchor& anchor, std::int64_t& index, ChunkList& out)
        : m_target(target), m_overlap(overlap), m_documentId(documentId), m_anchor(anchor),
          m_index(index), m_out(out) {}

    void operator()(TextSegment segment) {
        m_window.push_back(std::move(segment));
        pack(false);
    }

    void finish() { pack(true); }

private:
    // The window: its first segment whatever its size, then followers while the sum of their
    // estimates stays within the target. A window is closed by the first segment that does not
    // fit, or by the end of the text.
    void pack(bool atEnd) {
        while (!m_window.empty()) {
            while (m_taken < m_window.size() &&
                   (m_taken == 0 || m_sum + m_window[m_taken].tokens <= m_target)) {
                m_sum += m_window[m_taken].tokens;
                ++m_taken;
            }
            if (m_taken == m_window.size() && !atEnd) {
                return; // the next segment may still fit
            }
            emitWindow();
            if (m_taken == m_window.size()) {
                m_window.clear();
                m_taken = 0;
                m_sum = 0;
                return;
            }
            std::size_t next = m_taken;
            if (m_overlap > 0 && m_taken > 1) {
                // Carry the tail of the window that fits within the overlap; when not even the
                // last segment fits, it is carried whole so that neighbours always share text.
                next = m_taken - 1;
                long long carried = 0;
                for (std::size_t c = m_taken - 1; c > 0; --c) {
                    if (carried + m_window[c].tokens > m_overlap) {
                        break;
                    }
                    carried += m_window[c].tokens;
                    next = c;
                }
            }
            m_window.erase(m_window.begin(), m_window.begin() + static_cast<std::ptrdiff_t>(next));
            m_taken = 0;
            m_sum = 0;
        }
    }

    void emitWindow() {
        std::size_t size = m_window[0].text.size();
        for (std::size_t k = 1; k < m_taken; ++k) {
            size += (m_window[k].isParagraphStart ? 2 : 1) + m_window[k].text.size();
        }
        std::string joined;
        joined.reserve(size); // exactly: a chunk keeps no spare capacity
        joined += m_window[0].text;
        for (std::size_t k = 1; k < m_taken; ++k) {
            joined += m_window[k].isParagraphStart ? "\n\n" : " ";
            joined += m_window[k].text;
        }
        std::string_view trimmed = unicode::trimmedView(joined);
        if (trimmed.empty()) {
            return;
        }
        if (trimmed.size() != joined.size()) {
            joined = std::string(trimmed);
        }
        int tokens = estimateTrimmed(joined);
        m_out.push_back(DocumentChunk(m_documentId + "_chunk_" + std::to_string(m_index),
                                      m_documentId, m_index, std::move(joined), tokens, m_anchor,
                                      std::nullopt, "", Date::now()));
        ++m_index;
    }

    const int m_target;
    const int m_overlap;
    const std::string& m_documentId;
    const SemanticAnchor& m_anchor;
    std::int64_t& m_index;
    ChunkList& m_out;
    std::deque<TextSegment> m_window; // from the current window's first segment on
    std::size_t m_taken = 0;          // segments of m_window in the window so far
    long long m_sum = 0;              // their estimates
};

} // namespace

int SemanticChunker::estimateTokenCount(std::string_view text) {
    return estimateTrimmed(unicode::trimmedView(text));
}

std::vector<DocumentChunk> SemanticChunker::chunkText(std::string_view text,
                                                      const std::string& documentId,
                                                      const SemanticAnchor& anchor,
                                                      int targetTokens, int overlapTokens,
                                                      std::int64_t& startingIndex) {
    std::vector<DocumentChunk> chunks;
    std::string_view trimmed = unicode::trimmedView(text);
    if (trimmed.empty()) {
        return chunks;
    }
    const int target = std::max(targetTokens, 1);
    const int overlap = std::clamp(overlapTokens, 0, target - 1);

    int whole = estimateUpTo(trimmed, target);
    if (whole <= target) {
        chunks.emplace_back(documentId + "_chunk_" + std::to_string(startingIndex), documentId,
                            startingIndex, std::string(trimmed), whole, anchor, std::nullopt, "",
                            Date::now());
        ++startingIndex;
        return chunks;
    }

    ChunkList packed;
    ChunkPacker packer(target, overlap, documentId, anchor, startingIndex, packed);
    Segmenter<ChunkPacker> segmenter(target, packer);
    segmenter.run(trimmed);
    packer.finish();
    return std::move(packed).take();
}

} // namespace kestrova
