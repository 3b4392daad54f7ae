#include "KestrovaEngine/maintenance/SecretShapes.h"

#include <vector>

#include "KestrovaEngine/platform/Regex.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::SecretShapes {
namespace {

struct Shape {
    Phase phase;
    Regex pattern;
    std::u16string replacement; // "$1" to "$9" stand for the groups
};

const std::vector<Shape>& table() {
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> built;
        auto add = [&](Phase phase, std::u16string_view pattern, std::u16string_view replacement) {
            built.push_back({phase, Regex(pattern), std::u16string(replacement)});
        };
        // Not inside a longer word or key on the left.
        const std::u16string keyStart = u"(?<![A-Za-z0-9_\\-])";
        const Phase before = Phase::beforeMasking;
        const Phase after = Phase::afterMasking;
        // A private key block, to its end or to the end of the text when the tail cut it.
        add(before,
            u"-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY-----[\\s\\S]*?"
            u"(?:-----END (?:[A-Z0-9]+ )*PRIVATE KEY-----|$(?![\\s\\S]))",
            u"[REDACTED_PRIVATE_KEY]");
        // A JSON web token: a header and a payload, both JSON objects in base64url, a signature.
        add(before, keyStart + u"eyJ[A-Za-z0-9_\\-]{4,}\\.[A-Za-z0-9_\\-]{4,}\\.[A-Za-z0-9_\\-]*",
            u"[REDACTED_TOKEN]");
        // Keys of the well-known services by their prefixes (Anthropic and OpenAI, Google,
        // Slack, GitHub, AWS, Hugging Face).
        add(before,
            keyStart +
                u"(?:sk-ant-[A-Za-z0-9_\\-]{8,}|sk-[A-Za-z0-9_\\-]{16,}|AIza[0-9A-Za-z_\\-]{30,}"
                u"|xox[abposr]-[A-Za-z0-9\\-]{8,}|gh[pousr]_[A-Za-z0-9]{20,}"
                u"|github_pat_[A-Za-z0-9_]{20,}|(?:AKIA|ASIA)[0-9A-Z]{16}|hf_[A-Za-z0-9]{20,})",
            u"[REDACTED_KEY]");
        add(after, u"/Users/[^/\\s:\"']+", u"/Users/[REDACTED_USER]");
        add(after, u"/home/[^/\\s:\"']+", u"/home/[REDACTED_USER]");
        add(after, u"(?i)\\bBearer\\s+[A-Za-z0-9._\\-+/=]{8,}", u"Bearer [REDACTED_TOKEN]");
        add(after, u"(?i)\\bBasic\\s+[A-Za-z0-9+/=]{8,}", u"Basic [REDACTED_TOKEN]");
        // A secret's name in quotes, as in JSON or a printed dictionary, and its value.
        add(after,
            u"(?i)([\"'])([A-Za-z0-9_.\\-]*(?:key|token|secret|passw(?:or)?d|auth|credential)"
            u"[A-Za-z0-9_.\\-]*)\\1\\s*[:=]\\s*(?:\"(?:[^\"\\\\]|\\\\.)*\"?|'(?:[^'\\\\]|\\\\.)*'?"
            u"|[^\\s,}\\]]+)",
            u"$1$2$1: $1[REDACTED]$1");
        // A secret's name and its value after ":" or "=", the value in double, single or no
        // quotes. A scheme's credentials are left to the two rules above.
        add(after,
            u"(?i)\\b([A-Za-z0-9_.\\-]*(?:key|token|secret|passw(?:or)?d|auth|credential)"
            u"[A-Za-z0-9_.\\-]*)\\s*[:=]\\s*(?!(?:Bearer|Basic)\\s)(?!\\[REDACTED)"
            u"(?:\"(?:[^\"\\\\]|\\\\.)*\"?|'(?:[^'\\\\]|\\\\.)*'?|[^\\s&\"']+)",
            u"$1=[REDACTED]");
        add(after,
            u"(?<![0-9.])(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
            u"(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(?![0-9]|\\.[0-9])",
            u"[REDACTED_IP]");
        // IPv6: eight groups, or fewer with "::" (never "::" alone, as in a C++ name).
        add(after,
            u"(?<![0-9A-Za-z:.])(?:(?:[0-9A-Fa-f]{1,4}:){7}[0-9A-Fa-f]{1,4}"
            u"|(?=[0-9A-Fa-f:]*[0-9A-Fa-f])(?:[0-9A-Fa-f]{1,4}(?::[0-9A-Fa-f]{1,4}){0,6})?::"
            u"(?:[0-9A-Fa-f]{1,4}(?::[0-9A-Fa-f]{1,4}){0,6})?)(?:%[0-9A-Za-z]+)?(?![0-9A-Za-z:])",
            u"[REDACTED_IP]");
        return built;
    }();
    return shapes;
}

std::u16string expand(const std::u16string& replacement, std::u16string_view text,
                      const Regex::Match& match) {
    std::u16string out;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char16_t next = i + 1 < replacement.size() ? replacement[i + 1] : u'\0';
        if (replacement[i] == u'$' && next >= u'1' && next <= u'9') {
            if (auto group = match.group(static_cast<std::size_t>(next - u'0'))) {
                out += text.substr(group->location, group->length);
            }
            ++i;
        } else {
            out += replacement[i];
        }
    }
    return out;
}

} // namespace

std::u16string replaceMatches(const Regex& pattern, const std::u16string& replacement,
                              std::u16string_view text) {
    std::u16string out;
    std::size_t copied = 0;
    pattern.forEachMatch(text, [&](const Regex::Match& match) {
        out += text.substr(copied, match.range.location - copied);
        out += expand(replacement, text, match);
        copied = match.range.end();
        return true;
    });
    out += text.substr(copied);
    return out;
}

std::u16string redact(std::u16string_view text, Phase phase) {
    std::u16string working(text);
    for (const Shape& shape : table()) {
        if (shape.phase == phase) {
            working = replaceMatches(shape.pattern, shape.replacement, working);
        }
    }
    return working;
}

std::string redactAll(std::string_view text) {
    const std::u16string before = redact(unicode::toUtf16(std::string(text)), Phase::beforeMasking);
    return unicode::toUtf8(redact(before, Phase::afterMasking));
}

} // namespace kestrova::SecretShapes
