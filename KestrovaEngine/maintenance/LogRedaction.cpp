// The log redaction of the diagnostics report: the user's home folder and URL credentials, the
// secret shapes that the personal-data masking could break up, the masking, then the others.
#include "KestrovaEngine/maintenance/DiagnosticsExporter.h"
#include "KestrovaEngine/maintenance/SecretShapes.h"
#include "KestrovaEngine/platform/Regex.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/retrieval/PIIRedactionSession.h"

namespace kestrova::DiagnosticsExporter {
namespace {

struct ScrubRule {
    Regex pattern;
    std::u16string replacement; // "$1" stands for the first group
};

std::u16string replaceAll(const ScrubRule& rule, std::u16string_view text) {
    return SecretShapes::replaceMatches(rule.pattern, rule.replacement, text);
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
    working = unicode::toUtf8(
        SecretShapes::redact(unicode::toUtf16(working), SecretShapes::Phase::beforeMasking));
    PIIRedactionSession session;
    return unicode::toUtf8(SecretShapes::redact(unicode::toUtf16(session.redact(working)),
                                                SecretShapes::Phase::afterMasking));
}

} // namespace kestrova::DiagnosticsExporter
