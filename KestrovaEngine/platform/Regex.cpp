#include "KestrovaEngine/platform/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace kestrova {

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

std::unique_ptr<icu::RegexPattern> compilePattern(std::u16string_view pattern, unsigned options,
                                                  std::string* failure) {
    icu::UnicodeString text(false, pattern.data(), static_cast<int32_t>(pattern.size()));
    uint32_t flags = (options & Regex::caseInsensitive) != 0 ? UREGEX_CASE_INSENSITIVE : 0;
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(text, flags, parseError, status));
    if (U_FAILURE(status)) {
        if (failure != nullptr) {
            *failure = std::string("Invalid regular expression: ") + u_errorName(status);
        }
        return nullptr;
    }
    return compiled;
}

} // namespace

Regex::Regex(std::u16string_view pattern, unsigned options) {
    std::string failure;
    auto compiled = compilePattern(pattern, options, &failure);
    if (!compiled) {
        throw RegexError(failure);
    }
    m_compiled = std::make_shared<const Compiled>(Compiled{std::move(compiled)});
}

std::optional<Regex> Regex::compile(std::u16string_view pattern, unsigned options) {
    auto compiled = compilePattern(pattern, options, nullptr);
    if (!compiled) {
        return std::nullopt;
    }
    return Regex(std::make_shared<const Compiled>(Compiled{std::move(compiled)}));
}

void Regex::forEachMatch(std::u16string_view text,
                         const std::function<bool(const Match&)>& visit) const {
    // A read-only alias: the matcher reads the caller's buffer, nothing is copied.
    icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status)) {
        return;
    }
    int32_t groupCount = matcher->groupCount();
    Match match;
    while (matcher->find(status) && U_SUCCESS(status)) {
        match.groups.assign(static_cast<std::size_t>(groupCount) + 1, std::nullopt);
        for (int32_t g = 0; g <= groupCount; ++g) {
            int32_t start = matcher->start(g, status);
            int32_t end = matcher->end(g, status);
            if (U_FAILURE(status) || start < 0) {
                status = U_ZERO_ERROR;
                continue;
            }
            match.groups[static_cast<std::size_t>(g)] = unicode::Utf16Range{
                static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
        }
        match.range = *match.groups[0];
        if (!visit(match)) {
            return;
        }
    }
}

std::vector<Regex::Match> Regex::allMatches(std::u16string_view text) const {
    std::vector<Match> matches;
    forEachMatch(text, [&](const Match& m) {
        matches.push_back(m);
        return true;
    });
    return matches;
}

std::optional<Regex::Match> Regex::firstMatch(std::u16string_view text) const {
    std::optional<Match> first;
    forEachMatch(text, [&](const Match& m) {
        first = m;
        return false;
    });
    return first;
}

std::u16string Regex::escapedPattern(std::u16string_view literal) {
    // A backslash before any character that is not a letter or digit quotes it; quoting every
    // ASCII punctuation and space character covers all of the syntax's metacharacters.
    std::u16string out;
    out.reserve(literal.size() * 2);
    for (char16_t c : literal) {
        bool asciiSymbol = c < 0x80 && !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                                         (c >= u'A' && c <= u'Z'));
        if (asciiSymbol && c >= 0x20) {
            out.push_back(u'\\');
        }
        out.push_back(c);
    }
    return out;
}

} // namespace kestrova
