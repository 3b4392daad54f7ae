// The blocks of one assistant answer for its view: prose as safe rich text, code blocks with
// their language, and what a click on a link in them does. The list changes by rows, never by
// a reset: a block keeps its row (blocks are known by position), so a streamed answer that
// grows only changes its last rows, and a code block's delegate keeps its "Copied" state.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/state/RecordValues.h"

#include "KestrovaEngine/retrieval/MarkdownBlock.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantorel {

// In QML: AnswerBlockListModel { content: message.content; citations: message.citations }, its
// rows shown by a Repeater or ListView, each Text's onLinkActivated calling activateLink(link).
// Not final: QML creates it through a wrapper type derived from it.
class AnswerBlockListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The answer's Markdown as stored in its message.
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    // The answer's citations as its message holds them: their numbers become links, and a
    // citation link hands back the citation of its number.
    Q_PROPERTY(QList<vantorel::CitationRecord> citations READ citations WRITE setCitations NOTIFY
                   citationsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // kind: a Kind, as its number; html: the prose as rich text; language: the fence's info
    // string ("" when none); code: the code between the fences.
    enum Roles { kindRole = Qt::UserRole, htmlRole, languageRole, codeRole };
    // What a block is (`kind === AnswerBlockListModel.Code`).
    enum class Kind { Prose, Code };
    Q_ENUM(Kind)

    explicit AnswerBlockListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString content() const { return m_content; }
    void setContent(const QString& content);
    QList<CitationRecord> citations() const { return m_citations; }
    void setCitations(const QList<CitationRecord>& citations);
    int count() const { return rowCount(); }

    // A click on a link in the answer: a citation link emits citationActivated with the first
    // citation of its number (nothing when none has it, or no one listens) and is handled; an
    // http or https link opens in the default browser; anything else does nothing. True when
    // the link was handled.
    Q_INVOKABLE bool activateLink(const QString& link);
    // Puts the code of the block at `row` on the clipboard as plain text.
    Q_INVOKABLE void copyCode(int row) const;

Q_SIGNALS:
    void contentChanged();
    void citationsChanged();
    void countChanged();
    void citationActivated(const vantorel::CitationRecord& citation);

private:
    void rebuild();

    QString m_content;
    QList<CitationRecord> m_citations;
    std::vector<kestrova::MarkdownBlock> m_blocks;
    std::vector<QString> m_proseHtml; // rendered once per change of its block
};

} // namespace vantorel
