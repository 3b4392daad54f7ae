/*
 * Finds bracketed source numbers with one shared pattern and either reports them with their
 * anchors or rewrites them as links. Matching runs on a UTF-16 copy of the text, and ranges count
 * UTF-16 units, not bytes. For rendering, the text is first cut at code fences and links are then
 * put into the prose blocks, so fenced code stays as written. Numbers pass through parseDigits and
 * count as citations when an available anchor carries them.
 */
#include "KestrovaEngine/retrieval/CitationParser.h"

#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

#include "KestrovaEngine/platform/Regex.h"

namespace kestrova::CitationParser {
namespace {

using unicode::Utf16Range;

// Group 1 runs from the first number to the last, without the brackets or a leading "source":
// "[Source 2, source 5]" gives "2, source 5". A bracket with other words in it, such as "[see 2]",
// does not match.
const Regex& citationRegex() {
    static const Regex regex(
        u"\\[\\s*(?:source\\s*)?(\\d+(?:\\s*,\\s*(?:source\\s*)?\\d+)*)\\s*\\]",
        Regex::caseInsensitive);
    return regex;
}

const Regex& numberRegex() {
    static const Regex regex(u"\\d+");
    return regex;
}

// A span closes at a backtick run equal to the one that opened it, so "``a`b``" is one span with a
// backtick inside. [\s\S] lets a span cross line ends.
const Regex& inlineCodeRegex() {
    static const Regex regex(u"(`+)(?:(?!\\1)[\\s\\S])*?\\1");
    return regex;
}

// Matches links and images whose text holds at most one level of inner brackets, so the "[1]" in
// "[see [1]](url)" lies inside the match.
const Regex& markdownLinkRegex() {
    static const Regex regex(u"!?\\[(?:[^\\[\\]]|\\[[^\\]]*\\])*\\]\\([^)]*\\)");
    return regex;
}

// ASCII decimal digits as a signed 64-bit number; absent for other digits or an overflow.
std::optional<std::int64_t> parseDigits(std::u16string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        int digit = c - u'0';
        // Checks before multiplying, since signed overflow is undefined. At value
        // 922337203685477580 a digit 7 still passes and gives the largest 64-bit number, while a
        // digit 8 lowers the limit to 922337203685477579 and is refused.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::u16string_view slice(std::u16string_view text, Utf16Range range) {
    return text.substr(range.location, range.length);
}

// A possible fence line: the character of its run, the length of the run, and the text after it
// without surrounding spaces and tabs.
struct Fence {
    char character;
    std::size_t count;
    std::string trailing;
};

// Recognizes a fence by its shape alone; splitMarkdownBlocks decides whether it opens or closes a
// block. "  ```cpp " gives a backtick, 3 and "cpp". With four leading spaces the loop stops at the
// fourth, which is no fence character, so the line is ordinary text.
std::optional<Fence> parseFencePrefix(std::string_view line) {
    std::size_t i = 0;
    while (i < 3 && i < line.size() && line[i] == ' ') {
        ++i;
    }
    if (i >= line.size() || (line[i] != '`' && line[i] != '~')) {
        return std::nullopt;
    }
    char character = line[i];
    std::size_t runEnd = i;
    while (runEnd < line.size() && line[runEnd] == character) {
        ++runEnd;
    }
    if (runEnd - i < 3) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(runEnd);
    std::size_t first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        rest = {};
    } else {
        rest = rest.substr(first, rest.find_last_not_of(" \t") - first + 1);
    }
    return Fence{character, runEnd - i, std::string(rest)};
}

std::string joinLines(const std::vector<std::string_view>& lines, std::size_t from,
                      std::size_t to) {
    std::string out;
    for (std::size_t k = from; k < to; ++k) {
        if (k > from) {
            out += '\n';
        }
        out += lines[k];
    }
    return out;
}

} // namespace

std::vector<ParsedCitation> parseCitations(std::string_view text,
                                           const std::vector<CitedAnchor>& availableAnchors) {
    std::vector<ParsedCitation> result;
    if (text.empty() || availableAnchors.empty()) {
        return result;
    }
    std::unordered_map<std::int64_t, const CitedAnchor*> bySource;
    for (const CitedAnchor& anchor : availableAnchors) {
        // emplace leaves an existing entry alone, which is what makes the first anchor with a
        // number win.
        bySource.emplace(anchor.sourceIndex, &anchor);
    }
    std::u16string u = unicode::toUtf16(text);
    for (const Regex::Match& bracket : citationRegex().allMatches(u)) {
        std::optional<Utf16Range> group = bracket.group(1);
        if (!group) {
            continue;
        }
        std::vector<Regex::Match> numbers = numberRegex().allMatches(slice(u, *group));
        for (const Regex::Match& number : numbers) {
            std::optional<std::int64_t> value = parseDigits(slice(slice(u, *group), number.range));
            if (!value) {
                continue;
            }
            auto it = bySource.find(*value);
            if (it == bySource.end()) {
                continue;
            }
            // A lone number takes the whole bracket as its range; several numbers take just their
            // own digits, moved from group to text offsets. In "See [1, 3]." the group starts at 5
            // and the 3 lies at offset 3 in it, giving location 8, length 1. The size counts
            // numbers without a source too, so in "[1, 9]" the 1 gets its digit alone even if no
            // source is 9.
            Utf16Range range =
                numbers.size() == 1
                    ? bracket.range
                    : Utf16Range{group->location + number.range.location, number.range.length};
            result.push_back(
                ParsedCitation{*value, it->second->anchor, it->second->documentTitle, range});
        }
    }
    return result;
}

std::vector<MarkdownBlock> splitMarkdownBlocks(std::string_view text) {
    std::vector<MarkdownBlock> blocks;
    if (text.empty()) {
        return blocks;
    }
    std::string normalized;
    normalized.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR just when an LF follows; a lone CR stays in its line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        normalized += text[i];
    }
    // These views, and those in `prose` and `code`, point into `normalized`, which must stay
    // unchanged until the blocks are built.
    std::vector<std::string_view> lines;
    std::string_view rest = normalized;
    for (;;) {
        std::size_t at = rest.find('\n');
        lines.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) {
            break;
        }
        rest = rest.substr(at + 1);
    }

    std::vector<std::string_view> prose;
    std::vector<std::string_view> code;
    std::optional<Fence> open;
    std::optional<std::string> openLanguage;
    bool closedBlock = false;
    // Emits the collected prose as one block and empties the list. The flags remove empty lines
    // next to a code block; a line holding spaces is not empty and stays. If nothing is left, no
    // block is added, so a final newline after a closing fence makes no empty prose block.
    auto flushProse = [&](bool trimLeading, bool trimTrailing) {
        std::size_t from = 0;
        std::size_t to = prose.size();
        while (trimLeading && from < to && prose[from].empty()) {
            ++from;
        }
        while (trimTrailing && to > from && prose[to - 1].empty()) {
            --to;
        }
        if (from < to) {
            blocks.push_back(MarkdownBlock::prose(joinLines(prose, from, to)));
        }
        prose.clear();
    };

    for (std::string_view line : lines) {
        std::optional<Fence> fence = parseFencePrefix(line);
        if (!open) {
            // The text after a backtick fence may not contain a backtick: "```a```" on one line is
            // inline code and remains prose. Tilde fences have no such limit.
            if (fence &&
                (fence->character != '`' || fence->trailing.find('`') == std::string::npos)) {
                flushProse(closedBlock, true);
                code.clear();
                openLanguage = fence->trailing.empty()
                                   ? std::nullopt
                                   : std::optional<std::string>(fence->trailing);
                open = std::move(fence);
            } else {
                prose.push_back(line);
            }
        } else if (fence && fence->character == open->character && fence->count >= open->count &&
                   fence->trailing.empty()) {
            // A fence closes with the same character, a run at least as long and nothing after it.
            // Four backticks close a block opened with three, but "```cpp" inside an open block is
            // a line of code.
            blocks.push_back(
                MarkdownBlock::codeBlock(openLanguage, joinLines(code, 0, code.size())));
            code.clear();
            open.reset();
            closedBlock = true;
        } else {
            code.push_back(line);
        }
    }
    if (open) {
        // The prose before the fence was flushed when it opened, so nothing else is pending here.
        blocks.push_back(MarkdownBlock::codeBlock(openLanguage, joinLines(code, 0, code.size())));
        return blocks;
    }
    // No code follows, so trailing empty lines stay; leading ones go only if a code block came
    // before. Text without fences thus comes back whole.
    flushProse(closedBlock, false);
    return blocks;
}

std::string injectCitationLinks(std::string_view text,
                                const std::vector<CitedAnchor>& availableAnchors) {
    if (text.empty() || availableAnchors.empty()) {
        return std::string(text);
    }
    std::set<std::int64_t> available;
    for (const CitedAnchor& anchor : availableAnchors) {
        available.insert(anchor.sourceIndex);
    }
    std::u16string input = unicode::toUtf16(text);
    std::vector<Utf16Range> protectedRanges;
    for (const Regex* regex : {&inlineCodeRegex(), &markdownLinkRegex()}) {
        for (const Regex::Match& m : regex->allMatches(input)) {
            protectedRanges.push_back(m.range);
        }
    }
    // Matches are taken from `input`, which stays unchanged, so their ranges agree with the
    // protected ranges and with the slices below.
    std::vector<Regex::Match> brackets = citationRegex().allMatches(input);
    if (brackets.empty()) {
        return std::string(text);
    }
    std::u16string output = input;
    // Replacing from the last bracket to the first keeps the offsets of the brackets still to come
    // valid, although each replacement changes the length of `output`.
    for (auto it = brackets.rbegin(); it != brackets.rend(); ++it) {
        const Regex::Match& bracket = *it;
        bool isProtected = false;
        for (const Utf16Range& range : protectedRanges) {
            if (range.intersects(bracket.range)) {
                isProtected = true;
                break;
            }
        }
        if (isProtected ||
            (bracket.range.end() < input.size() && input[bracket.range.end()] == u'(') ||
            !bracket.group(1)) {
            continue;
        }
        std::u16string_view group = slice(input, *bracket.group(1));
        std::u16string replacement;
        bool linked = false;
        for (const Regex::Match& number : numberRegex().allMatches(group)) {
            std::u16string_view digits = slice(group, number.range);
            if (!replacement.empty()) {
                replacement += u", ";
            }
            std::optional<std::int64_t> value = parseDigits(digits);
            if (value && available.contains(*value)) {
                // The link is built from the parsed value, not the written digits, so "[007]"
                // links as 7.
                std::u16string n = unicode::toUtf16(std::to_string(*value));
                replacement += u"[\\[" + n + u"\\]](kestrova://cite/" + n + u")";
                linked = true;
            } else {
                replacement += u"[";
                replacement += digits;
                replacement += u"]";
            }
        }
        // With no number linked, the bracket keeps its exact spelling, including any "source" word
        // and spacing.
        if (linked) {
            output.replace(bracket.range.location, bracket.range.length, replacement);
        }
    }
    return unicode::toUtf8(output);
}

std::vector<MarkdownBlock> markdownBlocks(std::string_view text,
                                          const std::vector<CitedAnchor>& availableAnchors) {
    std::vector<MarkdownBlock> blocks = splitMarkdownBlocks(text);
    for (MarkdownBlock& block : blocks) {
        if (const MarkdownBlock::Prose* prose = block.asProse()) {
            // The new text is complete before the assignment replaces the block that `prose`
            // points into; `prose` must not be used after it.
            block = MarkdownBlock::prose(injectCitationLinks(prose->text, availableAnchors));
        }
    }
    return blocks;
}

} // namespace kestrova::CitationParser
