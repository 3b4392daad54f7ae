// The log redaction of the diagnostics report: the personal-data masking, then fixed rules for
// what the masking does not know (home folders, tokens, keys and passwords, URL credentials).
#include <mutex>
#include <vector>

#include "KestrovaEngine/maintenance/DiagnosticsExporter.h"
#include "KestrovaEngine/platform/Regex.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/retrieval/PIIRedactionSession.h"

namespace kestrova::DiagnosticsExporter {
namespace {

struct ScrubRule {
    Regex pattern;
    std::u16string replacement; // "$1" stands for the first group
};

// In order; the first four are the report's long-standing rules, the rest cover the Linux home
// folder form and secrets the first four miss.
const std::vector<ScrubRule>& postPIIScrubRules() {
    static const std::vector<ScrubRule> rules = [] {
        std::vector<ScrubRule> built;
        auto add = [&](std::u16string_view pattern, std::u16string_view replacement) {
            built.push_back({Regex(pattern), std::u16string(replacement)});
        };
        add(u"/Users/[^/\\s:\"']+", u"/Users/[REDACTED_USER]");
        add(u"(?i)\\bBearer\\s+[A-Za-z0-9._\\-+/=]{8,}", u"Bearer [REDACTED_TOKEN]");
        add(u"(?i)\\bBasic\\s+[A-Za-z0-9+/=]{8,}", u"Basic [REDACTED_TOKEN]");
        add(u"(?i)(api[_-]?key|token|secret|password)\\s*[:=]\\s*[^\\s&\"']+", u"$1=[REDACTED]");
        add(u"/home/[^/\\s:\"']+", u"/home/[REDACTED_USER]");
        // "api_key": "..." and the like in JSON text, escaped quotes inside the value included.
        add(u"(?i)\"([A-Za-z0-9_\\-]*(?:api[_-]?key|token|secret|password)[A-Za-z0-9_\\-]*)\""
            u"\\s*:\\s*\"(?:[^\"\\\\]|\\\\.)*\"",
            u"\"$1\": \"[REDACTED]\"");
        return built;
    }();
    return rules;
}

std::u16string expand(const std::u16string& replacement, std::u16string_view text,
                      const Regex::Match& match) {
    std::u16string out;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        if (replacement[i] == u'$' && i + 1 < replacement.size() && replacement[i + 1] == u'1') {
            if (auto group = match.group(1)) {
                out += text.substr(group->location, group->length);
            }
            ++i;
        } else {
            out += replacement[i];
        }
    }
    return out;
}

std::u16string replaceAll(const ScrubRule& rule, std::u16string_view text) {
    std::u16string out;
    std::size_t copied = 0;
    rule.pattern.forEachMatch(text, [&](const Regex::Match& match) {
        out += text.substr(copied, match.range.location - copied);
        out += expand(rule.replacement, text, match);
        copied = match.range.end();
        return true;
    });
    out += text.substr(copied);
    return out;
}

// Every mention of the real home folder as a whole path component, before the masking can
// split it into placeholders.
std::string withoutHomeFolder(std::string text, const std::filesystem::path& home) {
    std::string folder = home.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.size() <= 1) {
        return text;
    }
    // Not inside a longer name: no path character may touch it on the left, and on the right
    // only the end of a path component may follow.
    Regex pattern(u"(?<![A-Za-z0-9._~/\\-])" + Regex::escapedPattern(unicode::toUtf16(folder)) +
                  u"(?![A-Za-z0-9._~\\-])");
    return unicode::toUtf8(replaceAll({pattern, u"[REDACTED_HOME]"}, unicode::toUtf16(text)));
}

// scheme://user:password@host, before the masking can take "password@host" for an e-mail
// address and leave the user name standing.
const ScrubRule& urlCredentialsRule() {
    static const ScrubRule rule{Regex(u"(?i)\\b([a-z][a-z0-9+.\\-]*://)[^/\\s@]+@"),
                                u"$1[REDACTED]@"};
    return rule;
}

} // namespace

std::string scrubLogText(std::string_view text, const std::optional<std::filesystem::path>& home) {
    std::string working(text);
    if (home) {
        working = withoutHomeFolder(std::move(working), *home);
    }
    working = unicode::toUtf8(replaceAll(urlCredentialsRule(), unicode::toUtf16(working)));
    PIIRedactionSession session;
    std::u16string masked = unicode::toUtf16(session.redact(working));
    for (const ScrubRule& rule : postPIIScrubRules()) {
        masked = replaceAll(rule, masked);
    }
    return unicode::toUtf8(masked);
}

} // namespace kestrova::DiagnosticsExporter
