/*
 * Collects paragraphs on a stack, so that nested ones do not mix. A paragraph start pushes an
 * entry, styles and text go to the innermost entry, and the paragraph's end pops it and appends it
 * to the result unless trimming leaves nothing.
 */
#include "KestrovaEngine/ingestion/DocxXMLDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

// The searches are case-sensitive, hence the lower-cased argument. "subtitle" counts as a heading
// because it contains "title", and "h10" because it begins with "h1"; "h4" does not.
bool DocxXMLDelegate::isHeadingStyle(std::string_view style) {
    return style.find("heading") != std::string_view::npos ||
           style.find("title") != std::string_view::npos || style.starts_with("h1") ||
           style.starts_with("h2") || style.starts_with("h3");
}

void DocxXMLDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower == "w:p" || lower == "p") {
        m_open.emplace_back();
        return;
    }
    // Outside a paragraph there is no entry to write to, and back() on an empty vector would be
    // undefined.
    if (m_open.empty()) {
        return;
    }
    OpenParagraph& paragraph = m_open.back();
    if (lower == "w:pstyle" || lower == "pstyle") {
        std::string style = unicode::lowercased(
            PackageXml::attribute(attributes, "w:val", "val").value_or(std::string_view()));
        if (isHeadingStyle(style)) {
            paragraph.isHeading = true;
        }
    } else if (lower == "w:t" || lower == "t") {
        paragraph.inTextRun = true;
    } else if (lower == "w:tab" || lower == "tab") {
        paragraph.text += '\t';
    } else if (lower == "w:br" || lower == "br") {
        // Breaks and tabs stand beside the text element, not inside it, so they are added whatever
        // inTextRun says.
        paragraph.text += '\n';
    }
}

void DocxXMLDelegate::foundCharacters(std::string_view characters) {
    // The flag keeps out the white space that indents the XML between elements.
    if (!m_open.empty() && m_open.back().inTextRun) {
        m_open.back().text += characters;
    }
}

void DocxXMLDelegate::didEndElement(std::string_view name) {
    if (m_open.empty()) {
        return;
    }
    std::string lower = PackageXml::lowercasedName(name);
    if (lower == "w:t" || lower == "t") {
        m_open.back().inTextRun = false;
    } else if (lower == "w:p" || lower == "p") {
        OpenParagraph finished = std::move(m_open.back());
        m_open.pop_back();
        std::string text = unicode::trim(finished.text);
        if (!text.empty()) {
            std::optional<std::string> title;
            if (finished.isHeading) {
                // A copy, taken before the text is moved into the result below.
                title = text;
            }
            paragraphs.push_back(Paragraph{std::move(text), finished.isHeading, std::move(title)});
        }
    }
}

} // namespace kestrova
