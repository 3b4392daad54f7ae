// Reads the plain text of an RTF document: groups, ignorable and non-text destinations skipped,
// `\'hh` bytes in the document's (or the font's) code page, `\uN` with its `\ucN` fallback
// count, paragraph, line and tab marks, and the common symbol control words.
// Thread rules: stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct RTFTextReader {
    // The document's characters as UTF-8, untrimmed; none when the data is not RTF (it must
    // begin with "{\rtf", after optional white space). Never throws on malformed input:
    // unbalanced groups and truncated control words end the text where they stand.
    static std::optional<std::string> plainText(std::string_view rtf);
};

} // namespace kestrova
