/*
 * Presents an answer as a flat list of prose and code blocks. setContent() and setCitations()
 * store their input and call rebuild(), which parses the content anew and signals only the rows
 * that differ. The rendered HTML is kept in a second list that must match the blocks row for row,
 * since data() reads both with one index. activateLink() looks up a clicked citation number in the
 * same citations that shaped the links.
 */
#include "KestrovaApp/viewer/AnswerBlockListModel.h"

#include "KestrovaApp/controls/InlineMarkdownRenderer.h"
#include "KestrovaApp/viewer/AnswerLinkRouter.h"

#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/retrieval/CitationParser.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include <algorithm>

namespace vantorel {

namespace {

// Only the numbers matter for which brackets become links.
std::vector<kestrova::CitedAnchor> numbersOnly(const QList<CitationRecord>& citations) {
    std::vector<kestrova::CitedAnchor> anchors;
    anchors.reserve(static_cast<std::size_t>(citations.size()));
    for (const auto& citation : citations) {
        kestrova::CitedAnchor anchor;
        anchor.sourceIndex = citation.sourceIndex;
        anchors.push_back(std::move(anchor));
    }
    return anchors;
}

// A code block gives an empty string, so it still takes its place in the HTML list.
QString proseHtml(const kestrova::MarkdownBlock& block) {
    const auto* prose = block.asProse();
    return prose ? renderInlineMarkdown(QString::fromStdString(prose->text)) : QString();
}

} // namespace

AnswerBlockListModel::AnswerBlockListModel(QObject* parent) : QAbstractListModel(parent) {}

int AnswerBlockListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_blocks.size());
}

QVariant AnswerBlockListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const auto& block = m_blocks[row];
    const auto* code = block.asCodeBlock();
    switch (role) {
    case kindRole:
        return static_cast<int>(code ? Kind::Code : Kind::Prose);
    case htmlRole:
        return m_proseHtml[row];
    case languageRole:
        return code && code->language ? QString::fromStdString(*code->language) : QString();
    case codeRole:
        return code ? QString::fromStdString(code->code) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> AnswerBlockListModel::roleNames() const {
    return {{kindRole, "kind"}, {htmlRole, "html"}, {languageRole, "language"}, {codeRole, "code"}};
}

void AnswerBlockListModel::setContent(const QString& content) {
    if (content == m_content) {
        return;
    }
    m_content = content;
    rebuild();
    Q_EMIT contentChanged();
}

void AnswerBlockListModel::setCitations(const QList<CitationRecord>& citations) {
    if (citations == m_citations) {
        return;
    }
    // Stored before rebuild(), which reads the member. If only other fields than the numbers
    // changed, the parser gets the same input, yet activateLink() now hands out the new records.
    m_citations = citations;
    rebuild();
    Q_EMIT citationsChanged();
}

// Compares old and new blocks by position, so views keep the rows that stay equal. If an answer of
// 3 blocks grows to 4 and its third block gets longer, rows 0 and 1 stay untouched, row 2 is
// reported as changed and row 3 is inserted. A block added at the front shifts the others, so rows
// after it are compared with different blocks.
void AnswerBlockListModel::rebuild() {
    std::vector<kestrova::MarkdownBlock> blocks = kestrova::CitationParser::markdownBlocks(
        m_content.toStdString(), numbersOnly(m_citations));
    const std::size_t kept = std::min(blocks.size(), m_blocks.size());
    for (std::size_t row = 0; row < kept; ++row) {
        if (blocks[row] == m_blocks[row]) {
            continue;
        }
        m_blocks[row] = std::move(blocks[row]);
        // Rendered from the stored block, because the new one has just been moved from.
        m_proseHtml[row] = proseHtml(m_blocks[row]);
        const QModelIndex changed = index(static_cast<int>(row));
        // Without a list of roles this tells views that all roles of the row may have changed.
        Q_EMIT dataChanged(changed, changed);
    }
    if (blocks.size() > m_blocks.size()) {
        // The last row is inclusive: going from 2 blocks to 5 announces rows 2 to 4. Views must
        // hear of it before the lists change.
        beginInsertRows({}, static_cast<int>(m_blocks.size()), static_cast<int>(blocks.size()) - 1);
        for (std::size_t row = kept; row < blocks.size(); ++row) {
            // The HTML is made first, as the next line moves the block away.
            m_proseHtml.push_back(proseHtml(blocks[row]));
            m_blocks.push_back(std::move(blocks[row]));
        }
        endInsertRows();
        Q_EMIT countChanged();
    } else if (blocks.size() < m_blocks.size()) {
        beginRemoveRows({}, static_cast<int>(blocks.size()), static_cast<int>(m_blocks.size()) - 1);
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size()), m_blocks.end());
        // Both lists shrink between the begin and end calls, so views never see them at different
        // lengths.
        m_proseHtml.resize(blocks.size());
        endRemoveRows();
        Q_EMIT countChanged();
    }
}

bool AnswerBlockListModel::activateLink(const QString& link) {
    const AnswerLinkRoute route = routeAnswerLink(link);
    switch (route.action) {
    case AnswerLinkRoute::Action::selectCitation:
        for (const CitationRecord& citation : m_citations) {
            // The first citation with the number wins. With no match nothing is signalled, but the
            // link still counts as handled.
            if (citation.sourceIndex == route.citationNumber) {
                Q_EMIT citationActivated(citation);
                break;
            }
        }
        return true;
    case AnswerLinkRoute::Action::openExternally:
        QDesktopServices::openUrl(route.url);
        return true;
    case AnswerLinkRoute::Action::ignore:
        return false;
    }
    return false;
}

void AnswerBlockListModel::copyCode(int row) const {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    // A prose row leaves the clipboard as it is.
    if (const auto* code = m_blocks[static_cast<std::size_t>(row)].asCodeBlock()) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(code->code));
    }
}

} // namespace vantorel
