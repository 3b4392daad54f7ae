#include "KestrovaApp/viewer/RichTextBuilder.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QTextTableCell>

#include <algorithm>
#include <array>

namespace vantorel {

namespace {

QColor qColor(const kestrova::RGBColor& color) {
    return QColor(color.red, color.green, color.blue);
}

// Heading sizes relative to body text, level 1 first.
constexpr std::array<double, 6> headingScale{1.6, 1.4, 1.25, 1.15, 1.05, 1.0};

QTextCharFormat charFormat(const kestrova::TextRun& run, int headingLevel, const QFont& base) {
    QTextCharFormat format;
    QFont font = base;
    if (headingLevel > 0) {
        const double scale = headingScale[std::min<std::size_t>(headingLevel - 1, headingScale.size() - 1)];
        if (base.pixelSize() > 0) {
            font.setPixelSize(static_cast<int>(base.pixelSize() * scale + 0.5));
        } else if (base.pointSizeF() > 0) {
            font.setPointSizeF(base.pointSizeF() * scale);
        }
        font.setBold(true);
    }
    format.setFont(font);
    if (run.bold) {
        format.setFontWeight(QFont::Bold);
    }
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setFontStrikeOut(run.strike);
    format.setForeground(run.color ? qColor(*run.color) : QColor(Qt::black));
    if (run.background) {
        format.setBackground(qColor(*run.background));
    }
    return format;
}

// A line break inside a paragraph is U+2028, which the view shows as a break within the block
// and which the plain text turns back into one "\n": offsets stay one to one.
QString shownText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    return shown;
}

void writeParagraph(QTextCursor& cursor, const kestrova::FormattedParagraph& paragraph,
                    const QFont& base) {
    QTextBlockFormat blockFormat;
    blockFormat.setHeadingLevel(paragraph.headingLevel);
    blockFormat.setBottomMargin(paragraph.headingLevel > 0 ? 6 : 4);
    blockFormat.setTopMargin(paragraph.headingLevel > 0 ? 10 : 0);
    if (paragraph.shading) {
        blockFormat.setBackground(qColor(*paragraph.shading));
    }
    cursor.setBlockFormat(blockFormat);
    const kestrova::TextRun plain;
    cursor.setBlockCharFormat(charFormat(plain, paragraph.headingLevel, base));
    for (const auto& run : paragraph.runs) {
        cursor.insertText(shownText(run.text), charFormat(run, paragraph.headingLevel, base));
    }
}

class BlockWriter {
public:
    BlockWriter(QTextDocument& document)
        : m_cursor(&document), m_base(document.defaultFont()) {}

    void paragraph(const kestrova::FormattedParagraph& paragraph) {
        startBlock();
        writeParagraph(m_cursor, paragraph, m_base);
    }

    void table(const kestrova::FormattedTable& table) {
        std::size_t columns = 0;
        for (const auto& row : table.rows) {
            columns = std::max(columns, row.size());
        }
        if (table.rows.empty() || columns == 0) {
            return;
        }
        startBlock();
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderBrush(QColor(0xbb, 0xbb, 0xbb));
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorderCollapse(true);
        QTextTable* made = m_cursor.insertTable(static_cast<int>(table.rows.size()),
                                                static_cast<int>(columns), format);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
                QTextCursor cell = made->cellAt(static_cast<int>(r), static_cast<int>(c)).firstCursorPosition();
                bool first = true;
                for (const auto& paragraph : table.rows[r][c]) {
                    if (!first) {
                        cell.insertBlock();
                    }
                    first = false;
                    writeParagraph(cell, paragraph, m_base);
                }
            }
        }
        m_cursor.movePosition(QTextCursor::End);
        m_afterTable = true;
    }

private:
    // The document starts with one empty block: the first paragraph takes it.
    void startBlock() {
        if (m_started && !m_afterTable) {
            m_cursor.insertBlock();
        }
        m_started = true;
        m_afterTable = false;
    }

    QTextCursor m_cursor;
    QFont m_base;
    bool m_started = false;
    // After a table the cursor already stands in the empty block that follows it.
    bool m_afterTable = false;
};

// Parses HTML with nothing behind its resource loading: no file, no network, no provider.
class InertTextDocument final : public QTextDocument {
public:
    InertTextDocument() {
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

void dropBackgroundImage(QTextFormat& format) {
    format.clearProperty(QTextFormat::BackgroundImageUrl);
}

void stripFrame(QTextFrame* frame) {
    QTextFrameFormat frameFormat = frame->frameFormat();
    dropBackgroundImage(frameFormat);
    frame->setFrameFormat(frameFormat);
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cellFormat = cell.format();
                dropBackgroundImage(cellFormat);
                cell.setFormat(cellFormat);
            }
        }
    }
    for (QTextFrame* child : frame->childFrames()) {
        stripFrame(child);
    }
}

// A link in the preview goes nowhere, so it must not look as if it would: the parser gave it
// the link colour and an underline of its own, which give way to those of the text around it
// (the paragraph's). A colour the page itself gave the link stays.
void drawAsText(QTextCharFormat& link, const QTextCharFormat& around) {
    if (link.foreground().color() == QGuiApplication::palette().link().color()) {
        if (around.hasProperty(QTextFormat::ForegroundBrush)) {
            link.setForeground(around.foreground());
        } else {
            link.clearProperty(QTextFormat::ForegroundBrush);
        }
    }
    link.setFontUnderline(around.fontUnderline());
}

// Takes out every image and background image, and makes uncoloured text black.
void stripResources(QTextDocument& document) {
    stripFrame(document.rootFrame());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat blockFormat = block.blockFormat();
        dropBackgroundImage(blockFormat);
        cursor.setBlockFormat(blockFormat);
        // Fragments are collected first: editing them invalidates the iterator.
        struct Piece {
            int start;
            int length;
            QTextCharFormat format;
        };
        std::vector<Piece> pieces;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            pieces.push_back({fragment.position(), fragment.length(), fragment.charFormat()});
        }
        // From the end, so removing an image leaves the earlier positions where they were.
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
            QTextCursor range(&document);
            range.setPosition(piece->start);
            range.setPosition(piece->start + piece->length, QTextCursor::KeepAnchor);
            if (piece->format.isImageFormat()) {
                range.removeSelectedText();
                continue;
            }
            QTextCharFormat format = piece->format;
            dropBackgroundImage(format);
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                drawAsText(format, block.charFormat());
            }
            if (!format.hasProperty(QTextFormat::ForegroundBrush)) {
                format.setForeground(QColor(Qt::black));
            }
            // A link shown in a preview goes nowhere.
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
            range.setCharFormat(format);
        }
    }
}

std::shared_ptr<QTextDocument> parsedHtml(const QString& html) {
    auto inert = std::make_shared<InertTextDocument>();
    inert->setHtml(html);
    stripResources(*inert);
    if (auto* application = QCoreApplication::instance()) {
        inert->moveToThread(application->thread());
    }
    return inert;
}

} // namespace

PreparedRichText prepareRichText(RichTextSource source) {
    if (const auto* html = std::get_if<HtmlMarkup>(&source)) {
        return parsedHtml(html->html);
    }
    return std::get<kestrova::FormattedDocument>(std::move(source));
}

void buildRichText(const PreparedRichText& prepared, QTextDocument& document) {
    document.clear();
    document.setUndoRedoEnabled(false);
    if (const auto* parsed = std::get_if<std::shared_ptr<QTextDocument>>(&prepared)) {
        QTextCursor(&document).insertFragment(QTextDocumentFragment(parsed->get()));
        return;
    }
    BlockWriter writer(document);
    for (const auto& block : std::get<kestrova::FormattedDocument>(prepared).blocks) {
        if (const auto* paragraph = std::get_if<kestrova::FormattedParagraph>(&block)) {
            writer.paragraph(*paragraph);
        } else {
            writer.table(std::get<kestrova::FormattedTable>(block));
        }
    }
}

} // namespace vantorel
