#include "KestrovaEngine/inference/EchoedKeyMask.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// What a text says once one kind of escape is decoded, with the stretch of the text as written
// that each decoded byte came from.
struct DecodedView {
    std::string text;
    std::vector<std::size_t> from; // the first written byte of each decoded byte's escape
    std::vector<std::size_t> to;   // one past its last

    void add(std::string_view bytes, std::size_t start, std::size_t end) {
        for (char c : bytes) {
            text += c;
            from.push_back(start);
            to.push_back(end);
        }
    }
};

enum class Escapes { none, json, percent };

// The value of `digits` hex digits at `at`, or absent.
std::optional<unsigned> hexAt(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    const char* end = text.data() + at + digits;
    const auto [stop, error] = std::from_chars(text.data() + at, end, value, 16);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::string utf8(char32_t c) {
    std::string out;
    unicode::appendCodePoint(out, c);
    return out;
}

// A JSON escape at `at` (which holds a backslash): the text it stands for and its length, or
// absent when it is none (then the backslash stands for itself).
std::optional<std::pair<std::string, std::size_t>> jsonEscape(std::string_view text,
                                                              std::size_t at) {
    if (at + 1 >= text.size()) {
        return std::nullopt;
    }
    static constexpr std::string_view escaped = "\"\\/bfnrt";
    static constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
    if (const std::size_t i = escaped.find(text[at + 1]); i != std::string_view::npos) {
        return std::pair(std::string(1, meant[i]), std::size_t{2});
    }
    if (text[at + 1] != 'u') {
        return std::nullopt;
    }
    const std::optional<unsigned> unit = hexAt(text, at + 2, 4);
    if (!unit) {
        return std::nullopt;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF && at + 12 <= text.size() && text[at + 6] == '\\' &&
        text[at + 7] == 'u') {
        const std::optional<unsigned> low = hexAt(text, at + 8, 4);
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            const char32_t c = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            return std::pair(utf8(c), std::size_t{12});
        }
    }
    if (*unit >= 0xD800 && *unit <= 0xDFFF) {
        return std::nullopt; // half of a pair: no character to compare with a key's
    }
    return std::pair(utf8(static_cast<char32_t>(*unit)), std::size_t{6});
}

DecodedView decode(std::string_view text, Escapes escapes) {
    DecodedView view;
    view.text.reserve(text.size());
    view.from.reserve(text.size());
    view.to.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::optional<std::pair<std::string, std::size_t>> escape;
        if (escapes == Escapes::json && text[at] == '\\') {
            escape = jsonEscape(text, at);
        } else if (escapes == Escapes::percent && text[at] == '%') {
            if (const std::optional<unsigned> byte = hexAt(text, at + 1, 2)) {
                escape = std::pair(std::string(1, static_cast<char>(*byte)), std::size_t{3});
            }
        }
        if (escape) {
            view.add(escape->first, at, at + escape->second);
            at += escape->second;
        } else {
            view.add(text.substr(at, 1), at, at + 1);
            ++at;
        }
    }
    return view;
}

// `inner` decoded from `outer.text`, its stretches taken back to the text `outer` came from.
DecodedView throughOuter(const DecodedView& outer, DecodedView inner) {
    for (std::size_t i = 0; i < inner.text.size(); ++i) {
        inner.from[i] = outer.from[inner.from[i]];
        inner.to[i] = outer.to[inner.to[i] - 1];
    }
    return inner;
}

std::string masked(const std::string& text, const DecodedView& view, std::string_view key,
                   std::string_view mask) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t at = view.text.find(key); at != std::string::npos;
         at = view.text.find(key, at + key.size())) {
        spans.emplace_back(view.from[at], view.to[at + key.size() - 1]);
    }
    if (spans.empty()) {
        return text;
    }
    std::string out;
    std::size_t copied = 0;
    for (const auto& [start, end] : spans) {
        if (start < copied) {
            continue; // within the stretch masked before it
        }
        out.append(text, copied, start - copied);
        out += mask;
        copied = end;
    }
    out.append(text, copied);
    return out;
}

} // namespace

std::string maskEchoedKey(std::string text, std::string_view key, std::string_view mask) {
    if (key.empty()) {
        return text;
    }
    // As written first, then each way of escaping, alone and nested: a JSON text quoted inside
    // another, an encoded query inside JSON and the reverse.
    using Layers = std::vector<Escapes>;
    const std::vector<Layers> readings = {
        {Escapes::none},
        {Escapes::json},
        {Escapes::json, Escapes::json},
        {Escapes::percent},
        {Escapes::json, Escapes::percent},
        {Escapes::percent, Escapes::json},
    };
    for (const Layers& layers : readings) {
        DecodedView view = decode(text, layers.front());
        for (std::size_t i = 1; i < layers.size(); ++i) {
            view = throughOuter(view, decode(view.text, layers[i]));
        }
        text = masked(text, view, key, mask);
    }
    return text;
}

} // namespace kestrova
