/*
 * Reads a book's package document into a manifest, from item id to decoded path, and a spine of
 * ids in reading order. The ids are not matched up here, so an itemref may come before its item or
 * name none at all.
 */
#include "KestrovaEngine/ingestion/EPUBOpfDelegate.h"

#include <optional>

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Negative, so that it cannot be confused with the digit 0.
    return -1;
}

// Percent-decoding that fails, like the platform's, on a "%" without two hex digits or on
// bytes that do not form UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The length tests turn an escape cut off by the end of the text, such as "%4", into a
        // failure instead of a read past the end.
        int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%20" gives 2 * 16 + 0 = 32, a space.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked on the whole result, because one character may take several escapes: "%C3%A9" forms
    // a character, "%C3" alone does not.
    if (unicode::toUtf8(unicode::toUtf16(out)) != out) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::string EPUBOpfDelegate::withoutFragmentDecoded(std::string_view href) {
    // Cut before decoding, so that an escaped "#" stays in the path: "a%23b#c" gives "a#b".
    std::string_view path = href.substr(0, href.find('#'));
    return percentDecoded(path).value_or(std::string(path));
}

void EPUBOpfDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower == "item") {
        auto id = attributes.value("id");
        auto href = attributes.value("href");
        // An item that lacks either attribute is left out.
        if (id && href) {
            manifest.insert_or_assign(std::string(*id), withoutFragmentDecoded(*href));
        }
    } else if (lower == "itemref") {
        if (auto idref = attributes.value("idref")) {
            spine.emplace_back(*idref);
        }
    }
}

} // namespace kestrova
