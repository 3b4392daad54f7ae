/*
 * Gathers the characters of text elements into one paragraph at a time, driven by the parser's
 * start, character and end events. A finished paragraph goes to a buffer while a shape is open and
 * straight to the result otherwise. The end of the shape then either moves its buffer to the
 * result or drops it.
 */
#include "KestrovaEngine/ingestion/PptxSlideXMLDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

void PptxSlideXMLDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower == "p:sp" || lower == "sp") {
        m_inShape = true;
        m_skipCurrentShape = false;
        m_shapeParagraphs.clear();
    } else if (lower == "p:ph" || lower == "ph") {
        // The type is lower-cased before the comparison, so "sldNum" matches "sldnum"; a
        // placeholder without a type is kept.
        if (skipSlideNumberPlaceholders && m_inShape) {
            std::string type = unicode::lowercased(attributes.value("type").value_or(""));
            if (type == "sldnum" || type == "dt" || type == "hdr" || type == "ftr") {
                m_skipCurrentShape = true;
            }
        }
    } else if (lower == "a:p" || lower == "p") {
        m_inParagraph = true;
        m_currentParagraph.clear();
    } else if ((lower == "a:t" || lower == "t") && m_inParagraph) {
        m_inText = true;
    }
}

void PptxSlideXMLDelegate::foundCharacters(std::string_view characters) {
    if (m_inText) {
        m_currentParagraph += characters;
    }
}

void PptxSlideXMLDelegate::didEndElement(std::string_view name) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower == "a:t" || lower == "t") {
        m_inText = false;
    } else if (lower == "a:p" || lower == "p") {
        m_inParagraph = false;
        std::string text = unicode::trim(m_currentParagraph);
        m_currentParagraph.clear();
        if (!text.empty()) {
            (m_inShape ? m_shapeParagraphs : paragraphs).push_back(std::move(text));
        }
    } else if (lower == "p:sp" || lower == "sp") {
        // The shape's paragraphs wait until here because the decision to skip can come at any
        // point inside the shape.
        if (!m_skipCurrentShape) {
            paragraphs.insert(paragraphs.end(), std::make_move_iterator(m_shapeParagraphs.begin()),
                              std::make_move_iterator(m_shapeParagraphs.end()));
        }
        m_inShape = false;
        m_skipCurrentShape = false;
        // Clearing drops a skipped shape's paragraphs as well as the strings left behind by the
        // move.
        m_shapeParagraphs.clear();
    }
}

} // namespace kestrova
