#include "KestrovaApp/controls/InlineMarkdownRenderer.h"

#include "KestrovaEngine/platform/HtmlEntities.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantorel {

namespace {

bool isAsciiPunctuation(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'!' && u <= u'/') || (u >= u':' && u <= u'@') || (u >= u'[' && u <= u'`') ||
           (u >= u'{' && u <= u'~');
}

bool isMarkdownPunctuation(QChar c) {
    return c.isPunct() || c.isSymbol();
}

struct CharacterReference {
    QString text;
    qsizetype end = 0; // past the ";"
};

bool isAsciiLetterOrDigit(QChar c, bool hex = false) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u < 128 && c.isLetter() && (!hex || (u | 0x20) <= u'f'));
}

// "&amp;", "&#35;" or "&#x1F600;" at i, as Markdown reads them: up to 7 decimal or 6 hex digits,
// a zero, a surrogate or a number beyond Unicode standing for U+FFFD.
std::optional<CharacterReference> characterReference(const QString& s, qsizetype i,
                                                     qsizetype limit) {
    qsizetype j = i + 1;
    const auto at = [&](qsizetype k) { return k < limit ? s[k] : QChar(); };
    if (at(j) == u'#') {
        const bool hex = at(j + 1) == u'x' || at(j + 1) == u'X';
        const qsizetype digitsStart = j + (hex ? 2 : 1);
        j = digitsStart;
        while (j - digitsStart < (hex ? 6 : 7) &&
               (hex ? isAsciiLetterOrDigit(at(j), true) : (at(j) >= u'0' && at(j) <= u'9'))) {
            ++j;
        }
        if (j == digitsStart || at(j) != u';') {
            return std::nullopt;
        }
        const char32_t value = s.mid(digitsStart, j - digitsStart).toUInt(nullptr, hex ? 16 : 10);
        const bool valid = value != 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        const char32_t shown = valid ? value : char32_t(QChar::ReplacementCharacter);
        return CharacterReference{QString::fromUcs4(&shown, 1), j + 1};
    }
    if (!(at(j).unicode() < 128 && at(j).isLetter())) {
        return std::nullopt;
    }
    while (j - i <= 32 && isAsciiLetterOrDigit(at(j))) {
        ++j;
    }
    if (at(j) != u';') {
        return std::nullopt;
    }
    const auto named = kestrova::htmlNamedEntity(s.mid(i + 1, j - i - 1).toStdString());
    if (!named) {
        return std::nullopt;
    }
    return CharacterReference{QString::fromUcs4(&*named, 1), j + 1};
}

// One piece of a parsed range: literal text, finished rich text, or a run of "*" or "_" that
// may still become emphasis.
struct Piece {
    enum class Kind { text, html, delimiters };
    Kind kind = Kind::text;
    QString content; // text: literal; html: rich text
    QChar delimiter;
    int count = 0;         // delimiters not used yet
    int originalCount = 0; // the run's length, for the rule of three
    bool canOpen = false;
    bool canClose = false;
    bool active = true;
    QStringList openTags;  // outermost first, written after the unused delimiters
    QStringList closeTags; // innermost first, written before the unused delimiters

    static Piece of(Kind kind, QString content) {
        Piece piece;
        piece.kind = kind;
        piece.content = std::move(content);
        return piece;
    }
};

// The end (past the closing run) of a code span opened by the backtick run at i: the next run
// of the same length within the limit.
qsizetype backtickRun(const QString& s, qsizetype at) {
    qsizetype n = 0;
    while (at + n < s.size() && s[at + n] == u'`') {
        ++n;
    }
    return n;
}

std::optional<qsizetype> scanCodeSpanEnd(const QString& s, qsizetype i, qsizetype limit) {
    const auto runAt = [&](qsizetype at) { return backtickRun(s, at); };
    const qsizetype open = runAt(i);
    for (qsizetype j = i + open; j < limit;) {
        if (s[j] != u'`') {
            ++j;
            continue;
        }
        const qsizetype run = runAt(j);
        if (run == open && j + run <= limit) {
            return j + run;
        }
        j += run;
    }
    return std::nullopt;
}

// Where each code span and each link text ends, found in one pass over the whole text so that
// a text of unmatched "[" and "`" costs linear time, not a scan to the end from each of them.
// Link texts nest, so the pairs found over the whole text hold within every part of it too.
struct Closers {
    static constexpr qsizetype notARunStart = -2;
    static constexpr qsizetype none = -1;
    std::vector<qsizetype> codeSpanEnd; // at a backtick run's start: past the closing run
    std::vector<qsizetype> bracket;     // at a "[": the "]" that closes it

    explicit Closers(const QString& s)
        : codeSpanEnd(static_cast<std::size_t>(s.size()), notARunStart),
          bracket(static_cast<std::size_t>(s.size()), none) {
        // Every maximal backtick run closes at the next run of the same length.
        QHash<qsizetype, qsizetype> nextOfLength;
        for (qsizetype i = s.size() - 1; i >= 0;) {
            if (s[i] != u'`') {
                --i;
                continue;
            }
            qsizetype start = i;
            while (start > 0 && s[start - 1] == u'`') {
                --start;
            }
            const qsizetype length = i - start + 1;
            const auto next = nextOfLength.constFind(length);
            codeSpanEnd[static_cast<std::size_t>(start)] =
                next != nextOfLength.constEnd() ? next.value() + length : none;
            nextOfLength.insert(length, start);
            i = start - 1;
        }
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c == u'\\' && i + 1 < s.size() && isAsciiPunctuation(s[i + 1])) {
                i += 2;
            } else if (c == u'`') {
                const auto end = codeSpan(s, i, s.size());
                i = end ? *end : i + backtickRun(s, i);
            } else {
                if (c == u'[') {
                    open.push_back(i);
                } else if (c == u']' && !open.empty()) {
                    bracket[static_cast<std::size_t>(open.back())] = i;
                    open.pop_back();
                }
                ++i;
            }
        }
    }

    // A run's start is looked up; a run entered after an escaped backtick is scanned.
    std::optional<qsizetype> codeSpan(const QString& s, qsizetype i, qsizetype limit) const {
        const qsizetype end = codeSpanEnd[static_cast<std::size_t>(i)];
        if (end == notARunStart) {
            return scanCodeSpanEnd(s, i, limit);
        }
        if (end == none || end > limit) {
            return std::nullopt;
        }
        return end;
    }
};

// Images nest in their alt texts without end; deeper brackets are shown as text, so no answer
// can exhaust the stack.
constexpr int maximumNesting = 16;

class InlineParser {
public:
    // `plain` drops every tag: the alt text of an image is text only.
    InlineParser(const QString& source, const Closers& closers, bool plain, bool insideLink,
                 int depth = 0)
        : m_s(source), m_closers(closers), m_plain(plain), m_insideLink(insideLink),
          m_depth(depth) {}

    QString render(qsizetype begin, qsizetype end) {
        std::vector<Piece> pieces = parse(begin, end);
        processEmphasis(pieces);
        QString out;
        for (const auto& piece : pieces) {
            switch (piece.kind) {
            case Piece::Kind::text:
                out += textHtml(piece.content);
                break;
            case Piece::Kind::html:
                out += piece.content;
                break;
            case Piece::Kind::delimiters:
                for (const auto& tag : piece.closeTags) {
                    out += tag;
                }
                out += textHtml(QString(piece.count, piece.delimiter));
                for (const auto& tag : piece.openTags) {
                    out += tag;
                }
                break;
            }
        }
        return out;
    }

private:
    QString tag(const QString& markup) const { return m_plain ? QString() : markup; }

    // Escaped text with line breaks as <br />; the wrapping span keeps runs of spaces.
    QString textHtml(const QString& text) const {
        QString out = escapedHtml(text);
        out.replace(QLatin1Char('\n'), m_plain ? QStringLiteral(" ") : QStringLiteral("<br />"));
        return out;
    }

    static void appendText(std::vector<Piece>& pieces, const QString& text) {
        if (!pieces.empty() && pieces.back().kind == Piece::Kind::text) {
            pieces.back().content += text;
        } else {
            pieces.push_back(Piece::of(Piece::Kind::text, text));
        }
    }

    QChar at(qsizetype i) const { return i >= 0 && i < m_s.size() ? m_s[i] : QChar(); }

    qsizetype runLength(qsizetype i, QChar c) const {
        qsizetype n = 0;
        while (at(i + n) == c) {
            ++n;
        }
        return n;
    }

    // The end (past the closing run) of a code span opened by the backtick run at i, if closed.
    std::optional<qsizetype> codeSpanEnd(qsizetype i, qsizetype limit) const {
        return m_closers.codeSpan(m_s, i, limit);
    }

    QString codeSpanHtml(qsizetype begin, qsizetype end) const {
        QString code = m_s.mid(begin, end - begin);
        code.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (code.size() >= 2 && code.front() == u' ' && code.back() == u' ' &&
            !code.trimmed().isEmpty()) {
            code = code.mid(1, code.size() - 2);
        }
        return tag(QStringLiteral("<code>")) + escapedHtml(code) + tag(QStringLiteral("</code>"));
    }

    // The position of the "]" that closes the "[" at i, escapes and code spans skipped.
    std::optional<qsizetype> closingBracket(qsizetype i, qsizetype limit) const {
        const qsizetype close = m_closers.bracket[static_cast<std::size_t>(i)];
        if (close < 0 || close >= limit) {
            return std::nullopt;
        }
        return close;
    }

    qsizetype skipSpaces(qsizetype j, qsizetype limit) const {
        bool sawLineBreak = false;
        while (j < limit && (m_s[j] == u' ' || m_s[j] == u'\t' || (m_s[j] == u'\n' && !sawLineBreak))) {
            sawLineBreak = sawLineBreak || m_s[j] == u'\n';
            ++j;
        }
        return j;
    }

    static QString unescaped(const QString& text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1])) {
                ++i;
            }
            out += text[i];
        }
        return out;
    }

    struct Destination {
        QString target;
        qsizetype end = 0; // past the closing ")"
    };

    // "(target "title")" right after a link's "]" at i.
    std::optional<Destination> inlineDestination(qsizetype i, qsizetype limit) const {
        if (at(i) != u'(') {
            return std::nullopt;
        }
        qsizetype j = skipSpaces(i + 1, limit);
        Destination result;
        if (at(j) == u'<') {
            const qsizetype start = j + 1;
            for (j = start; j < limit && m_s[j] != u'>'; ++j) {
                if (m_s[j] == u'\n' || m_s[j] == u'<') {
                    return std::nullopt;
                }
                if (m_s[j] == u'\\' && j + 1 < limit) {
                    ++j;
                }
            }
            if (j >= limit) {
                return std::nullopt;
            }
            result.target = unescaped(m_s.mid(start, j - start));
            ++j;
        } else {
            const qsizetype start = j;
            int parens = 0;
            for (; j < limit; ++j) {
                const QChar c = m_s[j];
                if (c == u'\\' && j + 1 < limit && isAsciiPunctuation(m_s[j + 1])) {
                    ++j;
                } else if (c == u'(') {
                    ++parens;
                } else if (c == u')') {
                    if (parens == 0) {
                        break;
                    }
                    --parens;
                } else if (c.isSpace() || c.category() == QChar::Other_Control) {
                    break;
                }
            }
            if (parens != 0) {
                return std::nullopt;
            }
            result.target = unescaped(m_s.mid(start, j - start));
        }
        const qsizetype afterTarget = j;
        j = skipSpaces(j, limit);
        if (j > afterTarget && (at(j) == u'"' || at(j) == u'\'' || at(j) == u'(')) {
            const QChar close = at(j) == u'(' ? QChar(u')') : at(j);
            for (++j; j < limit && m_s[j] != close; ++j) {
                if (m_s[j] == u'\\' && j + 1 < limit) {
                    ++j;
                }
            }
            if (j >= limit) {
                return std::nullopt;
            }
            j = skipSpaces(j + 1, limit);
        }
        if (at(j) != u')' || j >= limit) {
            return std::nullopt;
        }
        result.end = j + 1;
        return result;
    }

    // "<scheme:...>" at i: the end past ">" when it is an autolink.
    std::optional<qsizetype> autolinkEnd(qsizetype i, qsizetype limit) const {
        qsizetype j = i + 1;
        if (!(at(j).isLetter() && at(j).unicode() < 128)) {
            return std::nullopt;
        }
        while (j < limit && m_s[j].unicode() < 128 &&
               (m_s[j].isLetterOrNumber() || m_s[j] == u'+' || m_s[j] == u'.' || m_s[j] == u'-')) {
            ++j;
        }
        const qsizetype schemeLength = j - i - 1;
        if (schemeLength < 2 || schemeLength > 32 || at(j) != u':') {
            return std::nullopt;
        }
        for (++j; j < limit; ++j) {
            const QChar c = m_s[j];
            if (c == u'>') {
                return j + 1;
            }
            if (c == u'<' || c.isSpace() || c.category() == QChar::Other_Control) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    QString linkHtml(const QString& target, const QString& innerHtml) const {
        if (m_plain) {
            return innerHtml;
        }
        return QStringLiteral("<a href=\"") + escapedHtml(target) + QStringLiteral("\">") +
               innerHtml + QStringLiteral("</a>");
    }

    void addDelimiterRun(std::vector<Piece>& pieces, qsizetype i, qsizetype length) const {
        const QChar c = m_s[i];
        const QChar before = at(i - 1);
        const QChar after = at(i + length);
        // The start and the end of the text count as white space.
        const bool spaceBefore = before.isNull() || before.isSpace();
        const bool spaceAfter = after.isNull() || after.isSpace();
        const bool punctBefore = !before.isNull() && isMarkdownPunctuation(before);
        const bool punctAfter = !after.isNull() && isMarkdownPunctuation(after);
        const bool leftFlanking = !spaceAfter && (!punctAfter || spaceBefore || punctBefore);
        const bool rightFlanking = !spaceBefore && (!punctBefore || spaceAfter || punctAfter);
        Piece piece;
        piece.kind = Piece::Kind::delimiters;
        piece.delimiter = c;
        piece.count = piece.originalCount = static_cast<int>(length);
        if (c == u'*') {
            piece.canOpen = leftFlanking;
            piece.canClose = rightFlanking;
        } else {
            piece.canOpen = leftFlanking && (!rightFlanking || punctBefore);
            piece.canClose = rightFlanking && (!leftFlanking || punctAfter);
        }
        pieces.push_back(std::move(piece));
    }

    std::vector<Piece> parse(qsizetype begin, qsizetype end) {
        std::vector<Piece> pieces;
        for (qsizetype i = begin; i < end;) {
            const QChar c = m_s[i];
            if (c == u'\\' && i + 1 < end && isAsciiPunctuation(m_s[i + 1])) {
                appendText(pieces, QString(m_s[i + 1]));
                i += 2;
            } else if (c == u'\\' && i + 1 < end && m_s[i + 1] == u'\n') {
                appendText(pieces, QStringLiteral("\n")); // a hard line break, kept as one
                i += 2;
            } else if (c == u'&' && characterReference(m_s, i, end)) {
                // Decoded to plain text, so it is escaped again on output and never acts as
                // Markdown: "&#42;" is a star, not emphasis.
                const auto reference = *characterReference(m_s, i, end);
                appendText(pieces, reference.text);
                i = reference.end;
            } else if (c == u'`') {
                const qsizetype run = runLength(i, u'`');
                if (const auto spanEnd = codeSpanEnd(i, end)) {
                    pieces.push_back(Piece::of(Piece::Kind::html, codeSpanHtml(i + run, *spanEnd - run)));
                    i = *spanEnd;
                } else {
                    appendText(pieces, QString(run, u'`'));
                    i += run;
                }
            } else if (c == u'*' || c == u'_') {
                const qsizetype run = runLength(i, c);
                addDelimiterRun(pieces, i, run);
                i += run;
            } else if (c == u'<' && autolinkEnd(i, end)) {
                const qsizetype linkEnd = *autolinkEnd(i, end);
                const QString target = m_s.mid(i + 1, linkEnd - i - 2);
                const QString shown = escapedHtml(target);
                pieces.push_back(Piece::of(Piece::Kind::html,
                                           m_insideLink ? shown : linkHtml(target, shown)));
                i = linkEnd;
            } else if (c == u'[' || (c == u'!' && at(i + 1) == u'[')) {
                const bool image = c == u'!';
                const qsizetype open = image ? i + 1 : i;
                const bool allowed = (image || !m_insideLink) && m_depth < maximumNesting;
                const auto close = allowed ? closingBracket(open, end) : std::optional<qsizetype>();
                const auto destination =
                    close ? inlineDestination(*close + 1, end) : std::optional<Destination>();
                if (!destination) {
                    appendText(pieces, image ? QStringLiteral("![") : QStringLiteral("["));
                    i = open + 1;
                    continue;
                }
                if (image) {
                    InlineParser alt(m_s, m_closers, true, true, m_depth + 1);
                    pieces.push_back(Piece::of(Piece::Kind::html, alt.render(open + 1, *close)));
                } else {
                    InlineParser text(m_s, m_closers, m_plain, true, m_depth + 1);
                    pieces.push_back(Piece::of(
                        Piece::Kind::html,
                        linkHtml(destination->target, text.render(open + 1, *close))));
                }
                i = destination->end;
            } else {
                QChar ch = c.isNull() ? QChar(QChar::ReplacementCharacter) : c;
                appendText(pieces, QString(ch));
                ++i;
            }
        }
        return pieces;
    }

    // CommonMark's delimiter algorithm: each closer, left to right, takes the nearest opener of
    // its character that the rule of three allows; delimiters between them stay literal.
    void processEmphasis(std::vector<Piece>& pieces) const {
        const auto isDelimiter = [&](std::size_t k) {
            return pieces[k].kind == Piece::Kind::delimiters && pieces[k].active && pieces[k].count > 0;
        };
        // The lowest index an opener may have, by character, length mod 3 and canOpen of the closer.
        std::vector<std::ptrdiff_t> bottom(2 * 3 * 2, -1);
        const auto bottomSlot = [](const Piece& closer) {
            return (closer.delimiter == u'*' ? 0 : 6) + (closer.originalCount % 3) * 2 +
                   (closer.canOpen ? 1 : 0);
        };
        for (std::size_t current = 0; current < pieces.size();) {
            Piece& closer = pieces[current];
            if (!isDelimiter(current) || !closer.canClose) {
                ++current;
                continue;
            }
            std::optional<std::size_t> found;
            for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(current) - 1;
                 k > bottom[bottomSlot(closer)]; --k) {
                const Piece& opener = pieces[static_cast<std::size_t>(k)];
                if (!isDelimiter(static_cast<std::size_t>(k)) || !opener.canOpen ||
                    opener.delimiter != closer.delimiter) {
                    continue;
                }
                const bool bothWays = opener.canClose || closer.canOpen;
                const int sum = opener.originalCount + closer.originalCount;
                if (bothWays && sum % 3 == 0 &&
                    !(opener.originalCount % 3 == 0 && closer.originalCount % 3 == 0)) {
                    continue;
                }
                found = static_cast<std::size_t>(k);
                break;
            }
            if (!found) {
                bottom[bottomSlot(closer)] = static_cast<std::ptrdiff_t>(current) - 1;
                if (!closer.canOpen) {
                    closer.active = false;
                }
                ++current;
                continue;
            }
            Piece& opener = pieces[*found];
            const bool strong = opener.count >= 2 && closer.count >= 2;
            const int used = strong ? 2 : 1;
            opener.openTags.prepend(tag(strong ? QStringLiteral("<b>") : QStringLiteral("<i>")));
            closer.closeTags.append(tag(strong ? QStringLiteral("</b>") : QStringLiteral("</i>")));
            opener.count -= used;
            closer.count -= used;
            for (std::size_t k = *found + 1; k < current; ++k) {
                if (pieces[k].kind == Piece::Kind::delimiters) {
                    pieces[k].active = false;
                }
            }
            if (closer.count == 0) {
                ++current;
            }
        }
    }

    const QString& m_s;
    const Closers& m_closers;
    bool m_plain;
    bool m_insideLink;
    int m_depth; // images inside images: each level parses its text anew
};

} // namespace

QString escapedHtml(const QString& text) {
    return text.toHtmlEscaped();
}

QString renderInlineMarkdown(const QString& markdown) {
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const Closers closers(text);
    InlineParser parser(text, closers, false, false);
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">") + parser.render(0, text.size()) +
           QStringLiteral("</span>");
}

} // namespace vantorel
