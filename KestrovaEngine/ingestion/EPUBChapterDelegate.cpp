/*
 * Turns a chapter's events into titled sections by way of one shared buffer, m_currentText. Starts
 * and ends of blocks move its trimmed text into m_currentParagraphs, and a heading with text
 * closes the section before it and opens the next. buildSections must follow the parse, because
 * the last section is stored only there.
 */
#include "KestrovaEngine/ingestion/EPUBChapterDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/ingestion/TextUnits.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

bool EPUBChapterDelegate::isHeading(std::string_view name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

bool EPUBChapterDelegate::isBlock(std::string_view name) {
    return name == "p" || name == "div" || name == "li" || name == "blockquote";
}

bool EPUBChapterDelegate::isHiddenText(std::string_view name) {
    return name == "style" || name == "script";
}

void EPUBChapterDelegate::didStartElement(std::string_view name, const XmlAttributes&) {
    std::string lower = PackageXml::lowercasedName(name);
    if (isHiddenText(lower)) {
        ++m_hiddenDepth;
    } else if (lower == "title") {
        m_inTitle = true;
        m_currentText.clear();
    } else if (isHeading(lower)) {
        m_inHeading = true;
        m_currentText.clear();
    } else if (isBlock(lower)) {
        // Saves text already waiting when a block opens inside another: "<div>one<p>two</p></div>"
        // gives the paragraphs "one" and "two".
        if (std::string text = unicode::trim(m_currentText); !text.empty()) {
            m_currentParagraphs.push_back(std::move(text));
        }
        m_inParagraph = true;
        m_currentText.clear();
    } else if (lower == "br") {
        m_currentText += '\n';
    }
}

void EPUBChapterDelegate::foundCharacters(std::string_view characters) {
    // Only the text of style and script is held back; their tags are still counted, so collecting
    // resumes when the outermost one ends.
    if (m_hiddenDepth == 0) {
        m_currentText += characters;
    }
}

void EPUBChapterDelegate::didEndElement(std::string_view name) {
    std::string lower = PackageXml::lowercasedName(name);
    if (isHiddenText(lower)) {
        // Keeps a stray end tag from taking the count below zero, where the test in
        // foundCharacters would fail for the following text.
        if (m_hiddenDepth > 0) {
            --m_hiddenDepth;
        }
    } else if (lower == "title" && m_inTitle) {
        m_inTitle = false;
        // An empty title names nothing: the chapter keeps its fallback title rather than
        // giving its passages a blank label.
        if (std::string title = unicode::trim(m_currentText); !title.empty()) {
            m_docTitle = title;
            // The title stands in as heading until a real one comes, so it names the text before
            // the first heading.
            if (!m_currentHeading) {
                m_currentHeading = std::move(title);
            }
        }
        m_currentText.clear();
    } else if (isHeading(lower) && m_inHeading) {
        m_inHeading = false;
        std::string text = unicode::trim(m_currentText);
        m_currentText.clear();
        // A heading without text, such as one holding only an image, starts no section; the
        // current one goes on.
        if (text.empty()) {
            return;
        }
        // With the title "Book", a paragraph "a" and then the heading "One", this stores the
        // section "Book" holding "a". When the heading follows the title directly there are no
        // paragraphs, and no empty section is made.
        if (m_currentHeading && !m_currentParagraphs.empty()) {
            m_sections.emplace_back(*m_currentHeading, std::move(m_currentParagraphs));
            // A moved-from vector has no guaranteed content, so it is emptied before reuse.
            m_currentParagraphs.clear();
        }
        m_currentHeading = text;
        // Since the heading is also the first paragraph, a heading followed at once by another
        // still gives a section holding its own text.
        m_currentParagraphs.push_back(std::move(text));
    } else if (isBlock(lower) && m_inParagraph) {
        m_inParagraph = false;
        if (std::string text = unicode::trim(m_currentText); !text.empty()) {
            m_currentParagraphs.push_back(std::move(text));
        }
        m_currentText.clear();
    }
}

std::vector<EPUBChapterDelegate::Section> EPUBChapterDelegate::buildSections() {
    // Picks up text that no block end has flushed, such as words after the last paragraph.
    if (std::string text = unicode::trim(m_currentText); !text.empty()) {
        m_currentParagraphs.push_back(std::move(text));
    }
    m_currentText.clear();
    if (!m_currentParagraphs.empty()) {
        // There is no current heading only when neither a heading nor a title had text, and
        // defaultTitle then names the section.
        std::string title =
            m_currentHeading ? *m_currentHeading : m_docTitle.value_or(defaultTitle);
        m_sections.emplace_back(std::move(title), std::move(m_currentParagraphs));
        m_currentParagraphs.clear();
    }
    std::vector<Section> sections;
    for (auto& [heading, paragraphs] : m_sections) {
        sections.push_back(Section{std::move(heading), TextUnits::joined(paragraphs, "\n\n")});
    }
    // Together with the clearing above, this makes a second call return nothing.
    m_sections.clear();
    return sections;
}

} // namespace kestrova
