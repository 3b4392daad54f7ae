/*
 * Locates the passage a citation refers to, and prepares search strings for finding a snippet in a
 * PDF. findBestRange tries the start of the snippet, then its sentences, then the heading or sheet
 * name of the anchor, and widens the first hit to its paragraph. pdfSearchCandidates does no
 * searching; it returns distinct phrases cut from the snippet. Ranges count UTF-16 units of the
 * converted text, while length checks on snippets count graphemes.
 */
#include "KestrovaEngine/retrieval/CitationRangeFinder.h"

#include <algorithm>

#include "KestrovaEngine/platform/Regex.h"

namespace kestrova::CitationRangeFinder {
namespace {

using unicode::Utf16Range;

// In UTF-16 units, as the ranges are.
constexpr std::size_t paragraphCap = 400;

// Finds the first place where the words follow each other with any whitespace between them,
// ignoring case, so a phrase still matches where the text breaks the line. Each word is escaped,
// so "(a+b)" is searched literally.
std::optional<Utf16Range> searchFlexibleWhitespace(const std::vector<std::string>& words,
                                                   std::u16string_view text) {
    if (words.empty()) {
        return std::nullopt;
    }
    std::u16string pattern;
    for (const std::string& word : words) {
        if (!pattern.empty()) {
            pattern += u"\\s+";
        }
        pattern += Regex::escapedPattern(unicode::toUtf16(word));
    }
    std::optional<Regex> regex = Regex::compile(pattern, Regex::caseInsensitive);
    if (!regex) {
        return std::nullopt;
    }
    std::optional<Regex::Match> match = regex->firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    return match->range;
}

bool isParagraphSeparator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2029;
}

// The paragraphs that the range touches, each with its separator, like the platform's
// paragraph range of a string: separators are LF, CR, CR LF and U+2029.
Utf16Range paragraphRange(std::u16string_view text, Utf16Range range) {
    std::size_t start = range.location;
    while (start > 0 && !isParagraphSeparator(text[start - 1])) {
        --start;
    }
    // Starts at the last unit of the hit, not past it, so a hit ending in a separator does not
    // pull in the next paragraph. For "ab\ncd\nef" and the hit "cd" at 3, the scan stops at 5 and
    // the result is location 3, length 3.
    std::size_t end = range.length > 0 ? range.end() - 1 : range.location;
    while (end < text.size() && !isParagraphSeparator(text[end])) {
        ++end;
    }
    if (end < text.size()) {
        end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
    }
    return {start, end - start};
}

// Returns the whole paragraph up to the cap, otherwise a stretch that begins at the hit. In a
// single paragraph of 1000 units with a hit at 700, min(400, 300) gives the last 300 units.
Utf16Range widen(std::u16string_view text, Utf16Range hit) {
    Utf16Range paragraph = paragraphRange(text, hit);
    if (paragraph.length <= paragraphCap) {
        return paragraph;
    }
    return {hit.location, std::min(paragraphCap, text.size() - hit.location)};
}

std::vector<std::string> firstWords(const std::vector<std::string>& words, std::size_t count) {
    return {words.begin(),
            words.begin() + static_cast<std::ptrdiff_t>(std::min(count, words.size()))};
}

std::string joined(const std::vector<std::string>& words, std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count && k < words.size(); ++k) {
        if (k > 0) {
            out += ' ';
        }
        out += words[k];
    }
    return out;
}

// The pieces of the text between any of the separator characters.
std::vector<std::string> splitAt(std::string_view text, std::u32string_view separators) {
    // Starts with one empty piece, so text without separators comes back as a single piece;
    // neighboring separators give empty pieces.
    std::vector<std::string> pieces(1);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t before = i;
        char32_t c = unicode::decodeNext(text, i);
        if (separators.find(c) != std::u32string_view::npos) {
            pieces.emplace_back();
        } else {
            pieces.back().append(text.substr(before, i - before));
        }
    }
    return pieces;
}

// The separator must not be empty, or `start` would never advance. At the last piece `at` is npos,
// and substr cuts the huge count down to the rest of the text.
std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        pieces.emplace_back(text.substr(start, at - start));
        if (at == std::string_view::npos) {
            return pieces;
        }
        start = at + separator.size();
    }
}

} // namespace

std::optional<Utf16Range> findBestRange(std::string_view text,
                                        const std::optional<SemanticAnchor>& anchor,
                                        const std::optional<std::string>& snippet) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::u16string u = unicode::toUtf16(text);
    std::string trimmed = snippet ? unicode::trim(*snippet) : std::string();
    if (!trimmed.empty()) {
        std::vector<std::string> words = unicode::words(trimmed);
        // One or two words would match too easily elsewhere. Ten at most are searched, so a
        // snippet that differs from the text further on can still be found.
        if (words.size() >= 3) {
            if (auto hit = searchFlexibleWhitespace(firstWords(words, 10), u)) {
                return widen(u, *hit);
            }
        }
        // Reached when the opening words are not found as one run. Short pieces are passed over,
        // and the first sentence that matches wins, not the longest.
        for (const std::string& piece : splitAt(trimmed, U".\n")) {
            std::string sentence = unicode::trim(piece);
            if (unicode::graphemeCount(sentence) < 18) {
                continue;
            }
            std::vector<std::string> sentenceWords = unicode::words(sentence);
            if (sentenceWords.size() < 3) {
                continue;
            }
            if (auto hit = searchFlexibleWhitespace(firstWords(sentenceWords, 10), u)) {
                return widen(u, *hit);
            }
        }
    }
    // Last resort, when the snippet is missing or not found. Anchors of other kinds leave the
    // label empty and give no range; a label is searched whole, even if it is a single word.
    if (anchor) {
        std::string label;
        if (const SemanticAnchor::Heading* heading = anchor->asHeading()) {
            label = unicode::trim(heading->title);
        } else if (const SemanticAnchor::SheetRow* sheet = anchor->asSheetRow()) {
            label = unicode::trim(sheet->sheetName);
        }
        if (!label.empty()) {
            if (auto hit = searchFlexibleWhitespace(unicode::words(label), u)) {
                return widen(u, *hit);
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> pdfSearchCandidates(std::string_view snippet) {
    std::vector<std::string> candidates;
    std::string trimmed = unicode::trim(snippet);
    if (unicode::graphemeCount(trimmed) < 3) {
        return candidates;
    }
    // Puts single spaces between words before comparing, so phrases that differ just in whitespace
    // count as duplicates. The list keeps the order of first insertion.
    auto appendCandidate = [&candidates](std::string_view candidate) {
        std::vector<std::string> pieces = unicode::words(candidate);
        std::string normalized = joined(pieces, pieces.size());
        if (unicode::graphemeCount(normalized) < 3 ||
            std::find(candidates.begin(), candidates.end(), normalized) != candidates.end()) {
            return;
        }
        candidates.push_back(std::move(normalized));
    };

    std::vector<std::string> words = unicode::words(trimmed);
    if (words.size() < 25) {
        appendCandidate(trimmed);
    }
    // Longer openings come before shorter ones. A snippet of 13 words yields all 13, then its
    // first 12, 8 and 5.
    for (std::size_t count : {12, 8, 5}) {
        if (words.size() >= count) {
            appendCandidate(joined(words, count));
        }
    }
    // Line breaks: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
    for (const std::string& line : splitAt(trimmed, U"\n\u000B\u000C\r\u0085\u2028\u2029")) {
        // Splits at a period followed by a space, so "3.5" stays in one piece.
        for (const std::string& piece : splitAt(line, std::string_view(". "))) {
            std::vector<std::string> w = unicode::words(piece);
            std::string text = joined(w, w.size());
            // A single word must have six graphemes: "Revenue" is kept, "Total" is not.
            if (w.size() < 2) {
                if (unicode::graphemeCount(text) >= 6) {
                    appendCandidate(text);
                }
            } else if (w.size() <= 24) {
                appendCandidate(text);
            }
            // Strictly more than 8, since a piece of exactly 8 words was just added whole. A piece
            // of 9 words offers 9, 8 and 5 words; one of 30 is too long to add whole and offers
            // just its first 8 and 5.
            if (w.size() > 8) {
                appendCandidate(joined(w, 8));
            }
            if (w.size() > 5) {
                appendCandidate(joined(w, 5));
            }
        }
    }
    return candidates;
}

} // namespace kestrova::CitationRangeFinder
