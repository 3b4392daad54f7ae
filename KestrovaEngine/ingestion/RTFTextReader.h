// Reads the text of an RTF document, as plain text or as events for a formatted reading:
// groups, ignorable and non-text destinations skipped, `\'hh` bytes in the document's (or the
// font's) code page, `\uN` with its `\ucN` fallback count, paragraph, line and tab marks, and
// the common symbol control words.
// Thread rules: stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Receives a document's text as it is read, with what a formatted reading needs beside it.
class RTFEventHandler {
public:
    virtual ~RTFEventHandler() = default;
    // Document text as UTF-8; a tab or cell end is "\t", a line break "\n".
    virtual void text(std::string_view utf8) = 0;
    // The end of a paragraph, section, page or table row.
    virtual void paragraphEnd() = 0;
    // A group of the document's text opens or closes (formatting inside it ends with it).
    virtual void groupOpened() {}
    virtual void groupClosed() {}
    // Any other control word of the document's text, after the text before it was delivered.
    virtual void controlWord(std::string_view /*word*/, std::optional<long long> /*parameter*/) {}
    // The next entry of the colour table; an entry without components is the default colour.
    virtual void colorTableEntry(std::optional<unsigned long> /*rgb 0xRRGGBB*/) {}
};

struct RTFTextReader {
    // The document's characters as UTF-8, untrimmed; none when the data is not RTF (it must
    // begin with "{\rtf", after optional white space). Never throws on malformed input:
    // unbalanced groups and truncated control words end the text where they stand.
    static std::optional<std::string> plainText(std::string_view rtf);

    // Runs the handler over the document; false (and no events) when the data is not RTF.
    static bool read(std::string_view rtf, RTFEventHandler& handler);
};

} // namespace kestrova
