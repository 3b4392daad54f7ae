/*
 * Collects the notes of a Word notes part as labelled strings while parse events arrive. A note's
 * start tag resets the state and decides whether the note is skipped; text then gathers in the
 * innermost open paragraph, and each closing paragraph hands its trimmed text to the note. The
 * note's end tag joins those texts, adds the label and clears the state for the next note.
 */
#include "KestrovaEngine/ingestion/DocxNotesXMLDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/ingestion/TextUnits.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

DocxNotesXMLDelegate::DocxNotesXMLDelegate(std::string noteLocalName, std::string labelPrefix)
    : noteLocalName(std::move(noteLocalName)), labelPrefix(std::move(labelPrefix)) {
}

bool DocxNotesXMLDelegate::isNoteElement(std::string_view lower) const {
    // The caller passes a name already lower-cased, so noteLocalName must be lower-case too or
    // nothing matches. Both "w:footnote" and a bare "footnote" are accepted.
    return lower == noteLocalName || (lower.starts_with("w:") && lower.substr(2) == noteLocalName);
}

void DocxNotesXMLDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string lower = PackageXml::lowercasedName(name);
    if (isNoteElement(lower)) {
        m_inNote = true;
        m_currentParagraphs.clear();
        m_openParagraphs.clear();
        m_inTextRun = false;
        std::string type = unicode::lowercased(
            PackageXml::attribute(attributes, "w:type", "type").value_or(std::string_view()));
        m_currentNoteId = std::string(
            PackageXml::attribute(attributes, "w:id", "id").value_or(std::string_view()));
        // The type is searched for a substring, so "separator" and "continuationSeparator"
        // (lower-cased above) are both caught. The id test also drops reserved notes that carry no
        // type.
        m_skipCurrentNote = type.find("separator") != std::string::npos || m_currentNoteId == "0" ||
                            m_currentNoteId == "-1";
        return;
    }
    // Nothing is opened for a skipped note, so its end tags find no paragraph to close and it
    // leaves no text behind.
    if (!m_inNote || m_skipCurrentNote) {
        return;
    }
    if (lower == "w:p" || lower == "p") {
        m_openParagraphs.emplace_back();
        return;
    }
    if (m_openParagraphs.empty()) {
        return; // text outside a paragraph is no note text
    }
    if (lower == "w:t" || lower == "t" || lower == "w:deltext" || lower == "deltext") {
        m_inTextRun = true;
    } else if (lower == "w:tab" || lower == "tab") {
        m_openParagraphs.back() += '\t';
    } else if (lower == "w:br" || lower == "br") {
        m_openParagraphs.back() += '\n';
    }
}

void DocxNotesXMLDelegate::foundCharacters(std::string_view characters) {
    // Whitespace between elements also arrives here; only characters inside a text element belong
    // to the note.
    if (m_inNote && !m_skipCurrentNote && m_inTextRun && !m_openParagraphs.empty()) {
        m_openParagraphs.back() += characters;
    }
}

void DocxNotesXMLDelegate::didEndElement(std::string_view name) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower == "w:t" || lower == "t" || lower == "w:deltext" || lower == "deltext") {
        m_inTextRun = false;
    } else if (lower == "w:p" || lower == "p") {
        if (m_inNote && !m_openParagraphs.empty()) {
            std::string text = unicode::trim(m_openParagraphs.back());
            m_openParagraphs.pop_back();
            // Blank paragraphs are left out so that the join below does not produce doubled
            // spaces.
            if (!text.empty()) {
                m_currentParagraphs.push_back(std::move(text));
            }
        }
    } else if (isNoteElement(lower)) {
        if (!m_skipCurrentNote) {
            // With prefix "Endnote", id "7" and the paragraphs "See A" and "page 4", this gives
            // "[Endnote 7] See A page 4". Without an id the label is just "[Endnote]", and a note
            // with no text gives no entry.
            std::string joined = unicode::trim(TextUnits::joined(m_currentParagraphs, " "));
            if (!joined.empty()) {
                std::string label = "[" + labelPrefix;
                if (!m_currentNoteId.empty()) {
                    label += " " + m_currentNoteId;
                }
                notes.push_back(label + "] " + joined);
            }
        }
        m_inNote = false;
        m_skipCurrentNote = false;
        m_openParagraphs.clear();
        m_currentParagraphs.clear();
    }
}

} // namespace kestrova
