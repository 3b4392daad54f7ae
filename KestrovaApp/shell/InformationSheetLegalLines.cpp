#include "KestrovaApp/shell/InformationSheetLegalLines.h"

#include "KestrovaApp/controls/InlineMarkdownRenderer.h"
#include "KestrovaApp/viewer/AnswerLinkRouter.h"

#include <QDesktopServices>

namespace vantorel {

namespace {

// Only spaces and tabs: other white space belongs to the line.
QString trimmedOfSpacesAndTabs(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(line[start])) {
        ++start;
    }
    while (end > start && blank(line[end - 1])) {
        --end;
    }
    return line.mid(start, end - start);
}

} // namespace

InformationSheetLegalLines::InformationSheetLegalLines(QObject* parent)
    : QAbstractListModel(parent) {}

int InformationSheetLegalLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant InformationSheetLegalLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Line& line = m_lines[static_cast<std::size_t>(index.row())];
    switch (role) {
    case kindRole:
        return static_cast<int>(line.kind);
    case textRole:
        return line.text;
    case htmlRole:
        return line.html;
    default:
        return {};
    }
}

QHash<int, QByteArray> InformationSheetLegalLines::roleNames() const {
    return {{kindRole, "kind"}, {textRole, "text"}, {htmlRole, "html"}};
}

void InformationSheetLegalLines::setMarkdown(const QString& markdown) {
    if (markdown == m_markdown) {
        return;
    }
    // A new text is a new document: its lines replace the old ones whole.
    beginResetModel();
    m_markdown = markdown;
    m_lines.clear();
    if (!markdown.isEmpty()) {
        for (QString raw : markdown.split(u'\n')) {
            // A file written with CRLF line ends reads the same.
            if (raw.endsWith(u'\r')) {
                raw.chop(1);
            }
            m_lines.push_back(lineOf(raw));
        }
    }
    endResetModel();
    Q_EMIT markdownChanged();
}

InformationSheetLegalLines::Line InformationSheetLegalLines::lineOf(const QString& raw) {
    QString line = trimmedOfSpacesAndTabs(raw);
    if (line.isEmpty()) {
        return {Kind::Spacer, {}, {}};
    }
    if (line.startsWith(u"# ")) {
        return {Kind::Title, line.mid(2), {}};
    }
    if (line.startsWith(u"## ")) {
        return {Kind::Heading, line.mid(3), {}};
    }
    if (line.startsWith(u"- ")) {
        line = QStringLiteral("\u2022 ") + line.mid(2);
    }
    return {Kind::Body, line, renderInlineMarkdown(line)};
}

bool InformationSheetLegalLines::activateLink(const QString& link) const {
    const AnswerLinkRoute route = routeAnswerLink(link);
    if (route.action != AnswerLinkRoute::Action::openExternally) {
        return false;
    }
    QDesktopServices::openUrl(route.url);
    return true;
}

} // namespace vantorel
