// What a click on a link in an answer does: a citation link selects its citation by number,
// a web link opens in the browser, anything else does nothing. Links are judged on their text
// as written, never through QUrl, which lower-cases the scheme and the host and would let
// "KESTROVA://CITE/1" pass as a citation.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace vantorel {

struct AnswerLinkRoute {
    enum class Action { selectCitation, openExternally, ignore };
    Action action = Action::ignore;
    std::int64_t citationNumber = 0; // for selectCitation
    QUrl url;                        // for openExternally

    bool operator==(const AnswerLinkRoute&) const = default;
};

// The citation number of "kestrova://cite/N": the scheme "kestrova" and the host "cite" exactly
// (a port or user part of the authority aside), then the first path segment, an optional sign
// and decimal digits within 64 bits; a query or fragment is ignored. None for anything else.
std::optional<std::int64_t> citationNumberOfLink(const QString& rawLink);

// The action for a link: a citation link (even when no citation carries its number, so that
// nothing else opens it), else http or https in any letter case with a host, else nothing.
AnswerLinkRoute routeAnswerLink(const QString& rawLink);

} // namespace vantorel
