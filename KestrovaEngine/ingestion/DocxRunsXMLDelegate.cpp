/*
 * Turns the parse events of a Word body into paragraphs and tables. Start tags open paragraphs on
 * a stack and record their properties, characters are appended with the formatting in force at
 * that moment, and end tags finish the innermost paragraph. A finished paragraph goes to the block
 * list, or to the current cell while a table is open. Depth counters for tracked changes,
 * paragraph properties and tables decide which events count, and they rely on start and end tags
 * being balanced.
 */
#include "KestrovaEngine/ingestion/DocxRunsXMLDelegate.h"

#include "KestrovaEngine/ingestion/DocxXMLDelegate.h"
#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

std::optional<std::string_view> value(const XmlAttributes& attributes) {
    return PackageXml::attribute(attributes, "w:val", "val");
}

bool isRevisionRecord(std::string_view local) {
    // The formatting before a tracked change: not what the document shows now.
    return local == "rprchange" || local == "pprchange";
}

} // namespace

int DocxRunsXMLDelegate::headingLevel(std::string_view styleNameOrId) {
    std::string lower = unicode::lowercased(styleNameOrId);
    if (!DocxXMLDelegate::isHeadingStyle(lower)) {
        return 0;
    }
    // The first digit from 1 to 9 wins, so "heading 3" gives 3 and "Heading 10" gives 1.
    for (char c : lower) {
        if (c >= '1' && c <= '9') {
            return c - '0';
        }
    }
    return 1;
}

void DocxRunsXMLDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string local = docxLocalName(name);
    // Every element inside the record is counted, so its end tags bring the depth back to 0: a
    // record holding an rPr holding a b goes 1, 2, 3 and back. This test must come first, or the
    // old formatting would overwrite the current run's.
    if (m_revisionDepth > 0 || isRevisionRecord(local)) {
        ++m_revisionDepth;
        return;
    }
    if (local == "p") {
        m_open.emplace_back();
        return;
    }
    if (local == "tbl") {
        if (++m_tableDepth == 1) {
            m_table.emplace();
        }
        return;
    }
    // Rows and cells count only at depth 1. Those of a nested table are ignored, so its paragraphs
    // land in the outer cell that is open.
    if (m_tableDepth == 1 && m_table) {
        if (local == "tr") {
            m_table->rows.emplace_back();
            return;
        }
        if (local == "tc") {
            // A cell outside a row still needs a row to live in; back() on an empty list would be
            // undefined.
            if (m_table->rows.empty()) {
                m_table->rows.emplace_back();
            }
            m_table->rows.back().emplace_back();
            return;
        }
    }
    if (!m_open.empty()) {
        startInParagraph(m_open.back(), local, attributes);
    }
}

void DocxRunsXMLDelegate::startInParagraph(OpenParagraph& open, std::string_view local,
                                           const XmlAttributes& attributes) {
    if (open.propertiesDepth > 0) {
        // Only the paragraph's own properties; those of its mark (an rPr here) format no text.
        if (++open.propertiesDepth != 2) {
            return;
        }
        if (local == "pstyle") {
            open.paragraph.styleId = std::string(value(attributes).value_or(std::string_view()));
        } else if (local == "outlinelvl") {
            std::string_view v = value(attributes).value_or(std::string_view());
            if (v.size() == 1 && v[0] >= '0' && v[0] <= '9') {
                open.outlineLevel = v[0] - '0';
            }
        } else if (local == "shd") {
            open.paragraph.shading = docxShadingFill(attributes);
            // Remembered separately because a fill of "auto" leaves the colour empty yet must
            // still override the style's shading.
            open.hasOwnShading = true;
        }
        return;
    }
    if (local == "ppr") {
        open.propertiesDepth = 1;
    } else if (local == "r") {
        // Each run starts clean, otherwise bold from the previous run would carry over into this
        // one.
        open.run = DocxRunProperties{};
        open.runStyle.clear();
        open.inRunProperties = false;
    } else if (local == "rpr") {
        open.inRunProperties = true;
    } else if (open.inRunProperties) {
        if (local == "rstyle") {
            open.runStyle = std::string(value(attributes).value_or(std::string_view()));
        } else {
            open.run.read(local, attributes);
        }
    } else if (local == "t") {
        open.inText = true;
    } else if (local == "tab" || local == "br") {
        append(open, local == "tab" ? "\t" : "\n");
    }
}

void DocxRunsXMLDelegate::append(OpenParagraph& open, std::string_view text) {
    // Layers are applied from weakest to strongest: the sheet's defaults, paragraph style and
    // character style, then the run's own properties. They are looked up at each append, so the
    // paragraph's style id has to be read before its text, as it is when the properties come
    // first.
    open.paragraph.append(m_styles.runProperties(open.paragraph.styleId, open.runStyle)
                              .overlaidWith(open.run)
                              .format(),
                          text);
}

void DocxRunsXMLDelegate::foundCharacters(std::string_view characters) {
    if (m_revisionDepth > 0 || m_open.empty() || !m_open.back().inText) {
        return;
    }
    append(m_open.back(), characters);
}

void DocxRunsXMLDelegate::didEndElement(std::string_view name) {
    if (m_revisionDepth > 0) {
        --m_revisionDepth;
        return;
    }
    // Mirrors the counting at the start tags, so the end of an rPr inside the paragraph's
    // properties does not reach the run handling below. The closing tag of the properties takes
    // the depth from 1 to 0.
    if (!m_open.empty() && m_open.back().propertiesDepth > 0) {
        --m_open.back().propertiesDepth;
        return;
    }
    std::string local = docxLocalName(name);
    if (local == "p") {
        if (!m_open.empty()) {
            OpenParagraph finished = std::move(m_open.back());
            m_open.pop_back();
            finish(std::move(finished));
        }
    } else if (local == "tbl") {
        // Only the end of the outermost table emits a block; inner ends merely lower the depth. A
        // stray end tag at depth 0 changes nothing.
        if (m_tableDepth > 0 && --m_tableDepth == 0 && m_table) {
            blocks.emplace_back(std::move(*m_table));
            m_table.reset();
        }
    } else if (!m_open.empty()) {
        if (local == "t") {
            m_open.back().inText = false;
        } else if (local == "rpr") {
            m_open.back().inRunProperties = false;
        }
    }
}

void DocxRunsXMLDelegate::finish(OpenParagraph open) {
    FormattedParagraph paragraph = std::move(open.paragraph);
    if (open.outlineLevel) {
        // Stored levels start at 0, so 0 becomes heading 1 and 8 becomes heading 9. Level 9 means
        // body text and gives 0, even when the style is a heading.
        paragraph.headingLevel = *open.outlineLevel < 9 ? *open.outlineLevel + 1 : 0;
    } else {
        paragraph.headingLevel = m_styles.headingLevel(paragraph.styleId);
    }
    if (!open.hasOwnShading) {
        paragraph.shading = m_styles.paragraphShading(paragraph.styleId);
    }
    if (m_tableDepth == 0 || !m_table) {
        blocks.emplace_back(std::move(paragraph));
        return;
    }
    // A paragraph may end in a table before any row or cell was opened; both are created here so
    // that its text is kept and back() stays valid.
    if (m_table->rows.empty()) {
        m_table->rows.emplace_back();
    }
    if (m_table->rows.back().empty()) {
        m_table->rows.back().emplace_back();
    }
    m_table->rows.back().back().push_back(std::move(paragraph));
}

} // namespace kestrova
