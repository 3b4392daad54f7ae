// Shared Unicode helpers over ICU: the system's trim set, user-perceived character counts
// (extended grapheme clusters) and UTF-8/UTF-16 conversion. Texts are UTF-8 std::strings
// throughout the engine; ranges passed between components count UTF-16 code units.
// Thread-safe: every function may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::unicode {

// White space and line breaks as trimmed everywhere: the Unicode space separators (Zs),
// U+0009 to U+000D, U+0085, U+2028 and U+2029.
bool isTrimCharacter(char32_t c);

// The text without trim characters at either end.
std::string trim(std::string_view text);
// The same, as a view of the text; decodes only its two ends.
std::string_view trimmedView(std::string_view text);
// True when nothing is left after trimming.
bool isBlank(std::string_view text);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);

// Conversions; invalid UTF-8 or lone surrogates become U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string toUtf8(std::u16string_view text);

// Lower-cases the text by Unicode's full case mapping (root locale).
std::string lowercased(std::string_view text);

// Byte offsets into the UTF-8 text of every extended grapheme cluster boundary, from 0 to
// text.size() inclusive (just {0} for an empty text). Invalid bytes count as U+FFFD clusters.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);

// The text's sentences in order, as byte ranges of the UTF-8 text (untrimmed), by ICU's sentence
// rules for the process's default locale.
std::vector<std::string_view> sentences(std::string_view text);

// True for characters with the Unicode White_Space property.
bool isWhiteSpace(char32_t c);

// Decodes the code point at byte offset i and advances i past it; invalid bytes give U+FFFD.
char32_t decodeNext(std::string_view text, std::size_t& i);

// A range of a text counted in UTF-16 code units (the location and length that ranges passed
// between components carry).
struct Utf16Range {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    // True when the two ranges share at least one code unit.
    bool intersects(const Utf16Range& other) const {
        return location < other.end() && other.location < end();
    }
    bool operator==(const Utf16Range&) const = default;
};

// Appends the UTF-8 form of a code point (U+FFFD for a value that is not one).
void appendCodePoint(std::string& out, char32_t c);

// Unicode general categories: letters (L*), numbers (N*), and the alphanumeric set of
// letters, combining marks and numbers (L*, M*, N*).
bool isLetter(char32_t c);
bool isNumber(char32_t c);
bool isAlphanumeric(char32_t c);

// Number of UTF-16 code units the UTF-8 text takes (invalid bytes count as one U+FFFD).
std::size_t utf16Length(std::string_view text);

// The first `count` user-perceived characters of the text (all of it when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);

// The pieces of the text between trim characters, empty pieces dropped.
std::vector<std::string> words(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Folds the case by Unicode's full case folding (default, not Turkic): "Straße" and "STRASSE"
// both become "strasse", the ligature "ﬁ" becomes "fi". For caseless comparison and lookup.
std::string caseFolded(std::string_view text);

} // namespace kestrova::unicode
