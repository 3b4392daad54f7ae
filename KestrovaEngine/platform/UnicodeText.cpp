#include "KestrovaEngine/platform/UnicodeText.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace kestrova::unicode {
namespace {

// Decodes one code point at i (advancing i); invalid sequences give U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    UChar32 c;
    auto length = static_cast<int32_t>(text.size());
    auto index = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, length, c);
    i = static_cast<std::size_t>(index);
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

icu::BreakIterator& characterIterator() {
    // Break iterators are not thread-safe; each thread keeps its own.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(it);
    }();
    return *iterator;
}

} // namespace

bool isTrimCharacter(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
        return true;
    }
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string_view trimmedView(std::string_view text) {
    // Only the two ends are decoded, however long the text: a trim character is always a
    // whole, valid sequence, so walking back from the end finds the same last character as
    // walking forward would.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!isTrimCharacter(nextCodePoint(text, next))) {
            break;
        }
        start = next;
    }
    std::size_t end = text.size();
    while (end > start) {
        // A character takes at most four bytes, so four before the end are enough to decode
        // the last one (and keep the indexes within 32 bits for any size of text).
        std::size_t from = end - std::min<std::size_t>(end - start, 4);
        const auto* window = reinterpret_cast<const uint8_t*>(text.data() + from);
        auto at = static_cast<int32_t>(end - from);
        UChar32 c;
        U8_PREV(window, 0, at, c);
        if (c < 0 || !isTrimCharacter(static_cast<char32_t>(c))) {
            break;
        }
        end = from + static_cast<std::size_t>(at);
    }
    return text.substr(start, end - start);
}

std::string trim(std::string_view text) {
    return std::string(trimmedView(text));
}

bool isBlank(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isTrimCharacter(nextCodePoint(text, i))) {
            return false;
        }
    }
    return true;
}

std::size_t graphemeCount(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    // ASCII without CR fast path: every byte is one cluster.
    bool simple = true;
    for (unsigned char ch : text) {
        if (ch >= 0x80 || ch == '\r') {
            simple = false;
            break;
        }
    }
    if (simple) {
        return text.size();
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::BreakIterator& it = characterIterator();
    it.setText(u);
    std::size_t count = 0;
    for (int32_t p = it.next(); p != icu::BreakIterator::DONE; p = it.next()) {
        ++count;
    }
    return count;
}

std::u16string toUtf16(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()),
                          static_cast<std::size_t>(u.length()));
}

std::string toUtf8(std::u16string_view text) {
    icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

namespace {

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

// Walks a break iterator over the UTF-8 bytes directly (UText native indexes are byte
// offsets), so callers get byte ranges without a round trip through UTF-16.
template <typename Visit>
bool walkBreaks(icu::BreakIterator& it, std::string_view text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> ut(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status)) {
        return false;
    }
    it.setText(ut.get(), status);
    if (U_FAILURE(status)) {
        return false;
    }
    for (int32_t p = it.first(); p != icu::BreakIterator::DONE; p = it.next()) {
        visit(static_cast<std::size_t>(p));
    }
    // The iterator keeps a shallow reference to the UText; detach it before the text goes.
    icu::UnicodeString empty;
    it.setText(empty);
    return true;
}

icu::BreakIterator* sentenceIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createSentenceInstance(icu::Locale::getDefault(), status));
        return U_FAILURE(status) ? nullptr : std::move(it);
    }();
    return iterator.get();
}

} // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> out;
    if (text.empty()) {
        out.push_back(0);
        return out;
    }
    walkBreaks(characterIterator(), text, [&](std::size_t p) { out.push_back(p); });
    if (out.empty() || out.back() != text.size()) {
        // Fallback when ICU could not walk the text: one boundary per code point.
        out.clear();
        std::size_t i = 0;
        out.push_back(0);
        while (i < text.size()) {
            decodeNext(text, i);
            out.push_back(i);
        }
    }
    return out;
}

std::vector<std::string_view> sentences(std::string_view text) {
    std::vector<std::string_view> out;
    if (text.empty()) {
        return out;
    }
    icu::BreakIterator* it = sentenceIterator();
    std::vector<std::size_t> breaks;
    if (it == nullptr || !walkBreaks(*it, text, [&](std::size_t p) { breaks.push_back(p); })) {
        out.push_back(text);
        return out;
    }
    for (std::size_t k = 1; k < breaks.size(); ++k) {
        out.push_back(text.substr(breaks[k - 1], breaks[k] - breaks[k - 1]));
    }
    return out;
}

bool isWhiteSpace(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

char32_t decodeNext(std::string_view text, std::size_t& i) {
    return nextCodePoint(text, i);
}

void appendCodePoint(std::string& out, char32_t c) {
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, U8_MAX_LENGTH, static_cast<UChar32>(c),
              error);
    if (error) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(buffer, static_cast<std::size_t>(length));
}

bool isLetter(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0;
}

bool isNumber(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool isAlphanumeric(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) !=
           0;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            ++units;
            continue;
        }
        units += decodeNext(text, i) > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::size_t last = boundaries.size() - 1;
    return std::string(text.substr(0, boundaries[count < last ? count : last]));
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    std::size_t i = 0;
    std::size_t start = 0;
    bool inWord = false;
    while (i < text.size()) {
        std::size_t before = i;
        char32_t c = decodeNext(text, i);
        if (isTrimCharacter(c)) {
            if (inWord) {
                result.emplace_back(text.substr(start, before - start));
                inWord = false;
            }
        } else if (!inWord) {
            start = before;
            inWord = true;
        }
    }
    if (inWord) {
        result.emplace_back(text.substr(start));
    }
    return result;
}

bool isValidUtf8(std::string_view bytes) {
    auto length = static_cast<int32_t>(bytes.size());
    int32_t index = 0;
    while (index < length) {
        if (static_cast<unsigned char>(bytes[static_cast<std::size_t>(index)]) < 0x80) {
            ++index; // the common ASCII case without the decoder
            continue;
        }
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(bytes.data()), index, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string caseFolded(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    u.toUTF8String(out);
    return out;
}

} // namespace kestrova::unicode
