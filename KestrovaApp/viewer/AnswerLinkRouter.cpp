#include "KestrovaApp/viewer/AnswerLinkRouter.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringView>

#include <charconv>

namespace vantorel {

namespace {

// The scheme as written (RFC 3986: a letter, then letters, digits, "+", "-", "."); empty when
// the text has none.
QStringView schemeOf(QStringView link) {
    const auto colon = link.indexOf(u':');
    if (colon <= 0) {
        return {};
    }
    const QStringView scheme = link.first(colon);
    for (qsizetype i = 0; i < scheme.size(); ++i) {
        const char16_t c = scheme[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!(letter || (i > 0 && other))) {
            return {};
        }
    }
    return scheme;
}

// "[user@]host[:port]" reduced to the host; empty when the port is not digits.
QStringView hostOf(QStringView authority) {
    if (const auto at = authority.lastIndexOf(u'@'); at >= 0) {
        authority = authority.sliced(at + 1);
    }
    if (const auto colon = authority.lastIndexOf(u':'); colon >= 0) {
        const QStringView port = authority.sliced(colon + 1);
        for (const QChar c : port) {
            if (!c.isDigit() || c.unicode() > u'9') {
                return {};
            }
        }
        authority = authority.first(colon);
    }
    return authority;
}

std::optional<std::int64_t> wholeDecimal(const QByteArray& text) {
    static const QRegularExpression pattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!pattern.match(QString::fromLatin1(text)).hasMatch()) {
        return std::nullopt;
    }
    const char* first = text.constData() + (text.startsWith('+') ? 1 : 0);
    const char* last = text.constData() + text.size();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int64_t> citationNumberOfLink(const QString& rawLink) {
    const QStringView link(rawLink);
    if (schemeOf(link) != u"kestrova") {
        return std::nullopt;
    }
    QStringView rest = link.sliced(QStringView(u"kestrova:").size());
    if (!rest.startsWith(u"//")) {
        return std::nullopt;
    }
    rest = rest.sliced(2);
    for (const char16_t stop : {u'?', u'#'}) {
        if (const auto end = rest.indexOf(QChar(stop)); end >= 0) {
            rest = rest.first(end);
        }
    }
    const auto slash = rest.indexOf(u'/');
    if (hostOf(slash < 0 ? rest : rest.first(slash)) != u"cite" || slash < 0) {
        return std::nullopt;
    }
    // The first path segment; empty segments ("//") do not count, as in a URL's path components.
    const auto segments = rest.sliced(slash).split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        return std::nullopt;
    }
    return wholeDecimal(QByteArray::fromPercentEncoding(segments.first().toUtf8()));
}

AnswerLinkRoute routeAnswerLink(const QString& rawLink) {
    if (const auto number = citationNumberOfLink(rawLink)) {
        return {AnswerLinkRoute::Action::selectCitation, *number, {}};
    }
    const QString scheme = schemeOf(rawLink).toString().toLower();
    if (scheme == u"http" || scheme == u"https") {
        const QUrl url(rawLink, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()) {
            return {AnswerLinkRoute::Action::openExternally, 0, url};
        }
    }
    return {};
}

} // namespace vantorel
