// The handler of a Word notes part (footnotes or endnotes): each real note as one labelled
// text, "[Footnote 3] See the agreement. Clause 4 applies.". Separator notes and the reserved
// ids "0" and "-1" are left out; deleted revisions count as note text. One handler per part;
// used on one thread.
#pragma once

#include <string>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class DocxNotesXMLDelegate final : public XmlEventHandler {
public:
    // noteLocalName: "footnote" or "endnote"; labelPrefix: "Footnote" or "Endnote".
    DocxNotesXMLDelegate(std::string noteLocalName, std::string labelPrefix);

    const std::string noteLocalName;
    const std::string labelPrefix;
    std::vector<std::string> notes;

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

private:
    bool isNoteElement(std::string_view lowercased) const;

    bool m_inNote = false;
    bool m_skipCurrentNote = false;
    std::string m_currentNoteId;
    std::vector<std::string> m_currentParagraphs;
    // Open paragraphs of the note, innermost at the back, so a text box inside a note
    // paragraph neither empties nor repeats the text around it.
    std::vector<std::string> m_openParagraphs;
    bool m_inTextRun = false;
};

} // namespace kestrova
