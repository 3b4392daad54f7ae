#include "KestrovaEngine/platform/UnicodeText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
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

std::string trim(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = 0;
    bool seenContent = false;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t before = i;
        char32_t c = nextCodePoint(text, i);
        if (!isTrimCharacter(c)) {
            if (!seenContent) {
                start = before;
                seenContent = true;
            }
            end = i;
        }
    }
    return seenContent ? std::string(text.substr(start, end - start)) : std::string();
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

} // namespace kestrova::unicode
