// The lines of one legal text as the information sheet lays them out: the text is cut at every
// line break (LF or CRLF; empty lines kept), each line trimmed of spaces and tabs, then an empty line is a
// spacer, "# " a title, "## " a subheading (both shown verbatim) and any other line body text
// with inline Markdown, "- " becoming a bullet. Body text goes through our own inline renderer,
// so nothing in a replaced text file can load a resource; its links open only for http and
// https.
// Thread rules: main thread only.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantorel {

// In QML: InformationSheetLegalLines { markdown: text }, its rows shown by a Repeater, each
// body Text's onLinkActivated calling activateLink(link).
class InformationSheetLegalLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(int count READ count NOTIFY markdownChanged)
public:
    // kind: a Kind, as its number; text: the shown text (for a body line, the line with its
    // bullet, unrendered); html: a body line as rich text.
    enum Roles { kindRole = Qt::UserRole, textRole, htmlRole };
    // What a line is (`kind === InformationSheetLegalLines.Heading`).
    enum class Kind { Spacer, Title, Heading, Body };
    Q_ENUM(Kind)

    explicit InformationSheetLegalLines(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
    int count() const { return rowCount(); }

    // Opens an http or https link in the browser; anything else does nothing. True when opened.
    Q_INVOKABLE bool activateLink(const QString& link) const;

Q_SIGNALS:
    void markdownChanged();

private:
    struct Line {
        Kind kind;
        QString text;
        QString html;
    };
    static Line lineOf(const QString& raw);

    QString m_markdown;
    std::vector<Line> m_lines;
};

} // namespace vantorel
