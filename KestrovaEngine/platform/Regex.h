// Regular expressions over UTF-16 text (ICU's regex engine, the syntax family of the platform's
// own), with every range counted in UTF-16 code units. Patterns fixed in the program are
// compiled once per process and shared read-only; those built from input are compiled per call.
//
// Thread rules: a compiled Regex is immutable; any number of threads may match with it at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

// A pattern that does not compile.
class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Regex final {
public:
    enum Options : unsigned { none = 0, caseInsensitive = 1 };

    // One match: the whole range and the range of each capture group (index 1 up; index 0 is
    // the whole match); a group that took no part in the match is absent.
    struct Match {
        unicode::Utf16Range range;
        std::vector<std::optional<unicode::Utf16Range>> groups;

        std::optional<unicode::Utf16Range> group(std::size_t index) const {
            return index < groups.size() ? groups[index] : std::nullopt;
        }
    };

    // Throws RegexError when the pattern does not compile.
    explicit Regex(std::u16string_view pattern, unsigned options = none);
    // The compiled pattern, or absent when it does not compile.
    static std::optional<Regex> compile(std::u16string_view pattern, unsigned options = none);

    // Every match over the whole text, in text order.
    std::vector<Match> allMatches(std::u16string_view text) const;
    // Calls `visit` for every match in text order until it returns false.
    void forEachMatch(std::u16string_view text,
                      const std::function<bool(const Match&)>& visit) const;
    std::optional<Match> firstMatch(std::u16string_view text) const;

    // The literal text quoted so that it matches only itself.
    static std::u16string escapedPattern(std::u16string_view literal);

private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> compiled) : m_compiled(std::move(compiled)) {}
    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace kestrova
