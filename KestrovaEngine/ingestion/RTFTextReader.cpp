/*
 * Walks the RTF bytes once from front to back and turns them into handler events. Each open group
 * has its own state on a stack, so a skipped destination, a font or a fallback count ends with the
 * brace that closes its group. Eight-bit bytes wait in a buffer and are decoded before later text,
 * paragraph, group or control-word events go out, which keeps the events in source order. Plain
 * text comes from the same walk, with a collector that keeps text and paragraph ends and ignores
 * the rest.
 */
#include "KestrovaEngine/ingestion/RTFTextReader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "KestrovaEngine/platform/TextEncoding.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// Destinations whose content is not document text. Anything marked "\*" is skipped too.
bool isSkippedDestination(std::string_view word) {
    // The comparison is exact and case-sensitive, so "headerl" needs its own entry beside
    // "header".
    static const char* const kSkipped[] = {
        "fonttbl",
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "filetbl",
        "revtbl",
        "fldinst",
        "bkmkstart",
        "bkmkend",
        "footnote",
        "annotation",
        "atnid",
        "atnauthor",
        "xe",
        "tc",
        "nonshppict",
        "shpinst",
        "expandedcolortbl",
        "mmathPr",
        "pgdsctbl",
        "NeXTGraphic",
    };
    for (const char* s : kSkipped) {
        if (word == s) {
            return true;
        }
    }
    return false;
}

// Maps a font's charset number to a code page. Charsets 0 and 1 and unlisted numbers take the
// document's own page.
int codePageOfCharset(int charset, int documentCodePage) {
    switch (charset) {
    case 0:
    case 1:
        return documentCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return documentCodePage;
    }
}

// Falls back step by step, so there is a result for bytes in an unknown page or bytes the page
// cannot decode: first the named converter, then windows-1252, then Latin-1. Page 1251 is asked
// for as "windows-1251" and page 932 as "cp932".
std::string decodeCodePage(std::string_view bytes, int codePage) {
    if (codePage == 65001 && encoding::isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string name = (codePage >= 1250 && codePage <= 1258) || codePage == 874
                           ? "windows-" + std::to_string(codePage)
                       : codePage == 10000 ? std::string("macintosh")
                                           : "cp" + std::to_string(codePage);
    if (std::optional<std::string> text = encoding::decodeAs(bytes, name.c_str())) {
        return *text;
    }
    if (std::optional<std::string> text = encoding::decodeAs(bytes, "windows-1252")) {
        return *text;
    }
    return encoding::latin1ToUtf8(bytes);
}

// Lone surrogates and values past the Unicode range become U+FFFD. Above 0xFFFF the value is split
// into a surrogate pair: 0x1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
void appendCodePoint(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
    }
    out +=
        unicode::toUtf8(c <= 0xFFFF ? std::u16string(1, static_cast<char16_t>(c))
                                    : std::u16string{static_cast<char16_t>(0xD7C0 + (c >> 10)),
                                                     static_cast<char16_t>(0xDC00 | (c & 0x3FF))});
}

struct GroupState {
    bool skip = false;     // inside a destination that is not text
    int fallbackChars = 1; // \ucN: characters that follow each \uN as its fallback
    // Negative means no font chosen yet; the font table stores no negative key, so the document's
    // code page applies.
    int font = -1;
    bool inFontTable = false;
    bool inColorTable = false;
};

// Good for one run, since nothing resets its state. It keeps a view of the input and a reference
// to the handler, so both must outlive it.
class Reader {
public:
    Reader(std::string_view rtf, RTFEventHandler& handler) : m_in(rtf), m_handler(handler) {}

    void run() {
        // The base state below the document's own group keeps the stack from being empty, which
        // state() relies on.
        m_groups.push_back(GroupState{});
        while (m_pos < m_in.size()) {
            char c = m_in[m_pos];
            if (c == '{') {
                ++m_pos;
                m_pendingSkip = 0;
                // Bytes gathered so far belong to the outer group, so they go out before the
                // handler hears of the new one.
                flushBytes();
                // The inner group starts as a copy of the outer one, so skipping reaches nested
                // groups, and a font set inside is forgotten at the closing brace.
                GroupState inner = m_groups.back();
                m_groups.push_back(inner);
                m_handler.groupOpened();
                m_groupStart = true;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                m_pendingSkip = 0;
                flushBytes();
                if (m_groups.size() <= 1) {
                    break;
                }
                m_groups.pop_back();
                m_handler.groupClosed();
                if (m_groups.size() == 1) {
                    break; // the document's own group has closed
                }
                m_groupStart = false;
                continue;
            }
            if (c == '\\') {
                controlWord();
                continue;
            }
            ++m_pos;
            m_groupStart = false;
            // Tested before the fallback count, so a line break in the source does not use up a
            // fallback character.
            if (c == '\r' || c == '\n') {
                continue; // line ends in the source are not text
            }
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                continue;
            }
            if (state().inColorTable) {
                if (c == ';') {
                    endColorEntry();
                }
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Eight-bit characters written as they are belong to the code page too.
                byte(static_cast<unsigned char>(c));
            } else {
                text(std::string_view(&c, 1));
            }
        }
        // Input that stops without its closing brace can still leave bytes waiting.
        flushBytes();
    }

private:
    GroupState& state() { return m_groups.back(); }

    void text(std::string_view s) {
        if (state().skip) {
            return;
        }
        // Earlier bytes stand before this text in the source, so they must reach the handler
        // first.
        flushBytes();
        m_handler.text(s);
    }

    void codePoint(char32_t c) {
        if (state().skip) {
            return;
        }
        flushBytes();
        std::string encoded;
        appendCodePoint(encoded, c);
        m_handler.text(encoded);
    }

    void paragraphEnd() {
        if (state().skip) {
            return;
        }
        flushBytes();
        m_handler.paragraphEnd();
    }

    // Sends an entry without components as no colour, so it still holds its place in the index. In
    // ";\red255\green0\blue0;" index 0 has no colour and index 1 is 0xFF0000.
    void endColorEntry() {
        m_handler.colorTableEntry(m_colorHasComponent ? std::optional<unsigned long>(m_color)
                                                      : std::nullopt);
        m_color = 0;
        m_colorHasComponent = false;
    }

    int currentCodePage() {
        auto it = m_fontCodePages.find(state().font);
        return it == m_fontCodePages.end() ? m_codePage : it->second;
    }

    // Consecutive \'hh bytes are decoded together, so a double-byte code page gets its pairs.
    void byte(unsigned char b) {
        if (state().skip) {
            return;
        }
        int page = currentCodePage();
        // A font change does not flush by itself, so a byte under a different page must first send
        // out the bytes gathered under the old one.
        if (!m_bytes.empty() && page != m_bytesCodePage) {
            flushBytes();
        }
        m_bytesCodePage = page;
        m_bytes += static_cast<char>(b);
    }

    void flushBytes() {
        if (m_bytes.empty()) {
            return;
        }
        // Uses the page stored with the bytes, because the current font may have changed since
        // they were gathered.
        std::string decoded = decodeCodePage(m_bytes, m_bytesCodePage);
        m_bytes.clear();
        m_handler.text(decoded);
    }

    // Reads one control from its backslash: a symbol, or a word of letters with an optional signed
    // number and one delimiting space. The position is past all of that before apply() runs, which
    // \bin needs to find its data.
    void controlWord() {
        ++m_pos; // the backslash
        if (m_pos >= m_in.size()) {
            return;
        }
        char c = m_in[m_pos];
        // Only the first item after an opening brace may name a destination, so the flag is taken
        // and cleared here.
        bool groupStart = m_groupStart;
        m_groupStart = false;
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        std::size_t start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]) && m_pos - start < 32) {
            ++m_pos;
        }
        std::string_view word = m_in.substr(start, m_pos - start);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        std::size_t digits = 0;
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            // Ten digits at most enter the value, so it cannot overflow; further digits are still
            // consumed, or they would show up as text.
            if (digits < 10) {
                parameter = parameter * 10 + (m_in[m_pos] - '0');
            }
            ++digits;
            ++m_pos;
        }
        hasParameter = digits > 0;
        if (negative) {
            parameter = -parameter;
        }
        // Just one space is taken: in "\b  x" the second space is text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') {
            ++m_pos; // the delimiter belongs to the control word
        }
        apply(word, hasParameter, parameter, groupStart);
    }

    void controlSymbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            consumeFallbackOr([&] { text(std::string_view(&c, 1)); });
            return;
        case '~':
            consumeFallbackOr([&] { codePoint(0x00A0); });
            return;
        case '_':
            consumeFallbackOr([&] { codePoint(0x2011); });
            return;
        case '*':
            // An ignorable destination: a reader that does not know it skips the group.
            state().skip = true;
            return;
        case '\'': {
            // Two hex digits make one byte: \'e9 is 14 * 16 + 9 = 233. The length test comes first
            // so that neither digit is read past the end.
            if (m_pos + 2 <= m_in.size() && isHex(m_in[m_pos]) && isHex(m_in[m_pos + 1])) {
                auto b = static_cast<unsigned char>(hexValue(m_in[m_pos]) * 16 +
                                                    hexValue(m_in[m_pos + 1]));
                m_pos += 2;
                if (m_pendingSkip > 0) {
                    --m_pendingSkip;
                } else {
                    byte(b);
                }
            }
            return;
        }
        case '\n':
        case '\r':
            // An escaped line end is a paragraph mark (TextEdit ends its paragraphs so).
            consumeFallbackOr([&] { paragraphEnd(); });
            return;
        default:
            return; // \- \| \: and others carry no text
        }
    }

    template <typename F> void consumeFallbackOr(F emit) {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        emit();
    }

    // Carries out one control word. The order of the tests matters: binary data and fallbacks come
    // before everything, and the two tables are read before the general skip test, because their
    // groups are marked as skipped too.
    void apply(std::string_view word, bool hasParameter, long long parameter, bool groupStart) {
        if (word == "bin") {
            // Binary data is skipped wherever it stands, or its bytes would read as RTF.
            if (hasParameter && parameter > 0) {
                auto n = static_cast<std::size_t>(parameter);
                // Compares with the bytes that remain instead of adding first, so a huge length
                // ends at the end of the input and the sum cannot wrap.
                m_pos = n > m_in.size() - m_pos ? m_in.size() : m_pos + n;
            }
            return;
        }
        if (m_pendingSkip > 0) {
            // A control word counts as one character of a \uN fallback.
            --m_pendingSkip;
            return;
        }
        if (groupStart && isSkippedDestination(word)) {
            // Skip keeps the destination's characters out of the text; the table flags still let
            // its control words through to the code below. Nested groups inherit all three.
            state().skip = true;
            state().inFontTable = word == "fonttbl";
            state().inColorTable = word == "colortbl";
            return;
        }
        if (state().inFontTable) {
            // Font names are not text, but each font's charset decides how its bytes read.
            if (word == "f" && hasParameter) {
                m_tableFont = static_cast<int>(parameter);
            } else if (word == "fcharset" && hasParameter && m_tableFont >= 0) {
                // The document's page is looked up now, so a later \ansicpg does not change this
                // font. If the font also has a \cpg, the later of the two wins.
                m_fontCodePages[m_tableFont] =
                    codePageOfCharset(static_cast<int>(parameter), m_codePage);
            } else if (word == "cpg" && hasParameter && m_tableFont >= 0) {
                m_fontCodePages[m_tableFont] = static_cast<int>(parameter);
            }
            return;
        }
        if (state().inColorTable) {
            colorComponent(word, hasParameter, parameter);
            return;
        }
        if (word == "uc" && hasParameter) {
            state().fallbackChars = parameter < 0 ? 0 : static_cast<int>(std::min(parameter, 64LL));
            return;
        }
        // Words below this point act only where text is being read.
        if (state().skip) {
            return;
        }
        if (word == "ansicpg" && hasParameter) {
            m_codePage = static_cast<int>(parameter);
        } else if (word == "mac") {
            m_codePage = 10000;
        } else if (word == "pc") {
            m_codePage = 437;
        } else if (word == "pca") {
            m_codePage = 850;
        } else if (word == "f" && hasParameter) {
            state().font = static_cast<int>(parameter);
        } else if (word == "u" && hasParameter) {
            unicodeCharacter(parameter);
            m_pendingSkip = state().fallbackChars;
        } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
            paragraphEnd();
        } else if (word == "line") {
            text("\n");
        } else if (word == "tab" || word == "cell") {
            text("\t");
        } else if (const char32_t symbol = symbolFor(word)) {
            codePoint(symbol);
        } else {
            // Words not handled here, such as formatting, go to the handler. Waiting bytes go
            // first, so they keep the formatting that was in force when they were read.
            flushBytes();
            m_handler.controlWord(word, hasParameter ? std::optional<long long>(parameter)
                                                     : std::nullopt);
        }
    }

    // Writes one component into its byte of 0xRRGGBB; other words are ignored. Components not
    // given stay 0.
    void colorComponent(std::string_view word, bool hasParameter, long long parameter) {
        int shift = word == "red" ? 16 : word == "green" ? 8 : word == "blue" ? 0 : -1;
        if (shift < 0 || !hasParameter) {
            return;
        }
        auto component = static_cast<unsigned long>(std::clamp(parameter, 0LL, 255LL));
        // The old byte is cleared before the new one is set, so a repeated component replaces the
        // earlier value instead of mixing with it. \red300 is clamped to 255.
        m_color = (m_color & ~(0xFFUL << shift)) | (component << shift);
        m_colorHasComponent = true;
    }

    void unicodeCharacter(long long n) {
        if (n < 0) {
            n += 65536;
        }
        if (n < 0 || n > 0xFFFF) {
            return;
        }
        auto unit = static_cast<char32_t>(n);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_highSurrogate = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (m_highSurrogate != 0) {
                // With 0xD83D held and 0xDE00 arriving, the sum is 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                codePoint(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
            } else {
                codePoint(0xFFFD);
            }
            m_highSurrogate = 0;
            return;
        }
        m_highSurrogate = 0;
        codePoint(unit);
    }

    // Returns 0 for a word that is no symbol; the caller tests the result as a condition, so no
    // entry may map to 0.
    static char32_t symbolFor(std::string_view word) {
        struct Symbol {
            const char* word;
            char32_t c;
        };
        static const Symbol kSymbols[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        };
        for (const Symbol& s : kSymbols) {
            if (word == s.word) {
                return s.c;
            }
        }
        return 0;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isHex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    // Expects a character that passed isHex. Setting bit 0x20 turns 'F' into 'f', which gives 5 +
    // 10 = 15.
    static int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

    std::string_view m_in;
    std::size_t m_pos = 0;
    std::vector<GroupState> m_groups;
    bool m_groupStart = false;
    int m_codePage = 1252;
    // The font table entry being described. It is not part of the group state, so it lasts until
    // the next \f in the table.
    int m_tableFont = -1;
    std::map<int, int> m_fontCodePages;
    int m_pendingSkip = 0;
    char32_t m_highSurrogate = 0;
    std::string m_bytes;
    int m_bytesCodePage = 1252;
    RTFEventHandler& m_handler;
    unsigned long m_color = 0; // the colour table entry being read
    bool m_colorHasComponent = false;
};

class PlainTextCollector final : public RTFEventHandler {
public:
    std::string out;
    void text(std::string_view utf8) override { out += utf8; }
    void paragraphEnd() override { out += '\n'; }
};

} // namespace

std::optional<std::string> RTFTextReader::plainText(std::string_view rtf) {
    PlainTextCollector collector;
    if (!read(rtf, collector)) {
        return std::nullopt;
    }
    // A member is not moved implicitly on return, so without std::move the whole text would be
    // copied.
    return std::move(collector.out);
}

// Accepts leading blanks and then requires the RTF opening. On false the handler has received no
// event; after a good opening the result is true even when the rest is damaged or cut short.
bool RTFTextReader::read(std::string_view rtf, RTFEventHandler& handler) {
    std::size_t start = 0;
    while (start < rtf.size() &&
           (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' || rtf[start] == '\n')) {
        ++start;
    }
    // The start is at most the size, so substr cannot throw; shorter input yields a shorter piece
    // that fails the comparison.
    if (rtf.substr(start, 5) != "{\\rtf") {
        return false;
    }
    Reader(rtf.substr(start), handler).run();
    return true;
}

} // namespace kestrova
