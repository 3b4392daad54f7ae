// Reads an RTF document for showing it formatted: paragraphs with their style number, outline
// level as heading level and shading, runs with bold, italic, underline, strike, colour and
// highlight or background through the document's colour table. The text is the importer's,
// character for character: the plain text of the result equals RTFTextReader::plainText (table
// cells stay tab-separated lines, as there). Pictures and objects are skipped as there.
// Thread rules: stateless; any thread.
#pragma once

#include <optional>
#include <string_view>

#include "KestrovaEngine/ingestion/FormattedText.h"

namespace kestrova {

struct RTFFormattedTextReader {
    // Paragraphs only, the last one being what follows the last paragraph mark (often empty);
    // none when the data is not RTF. Never throws on malformed input.
    static std::optional<FormattedDocument> read(std::string_view rtf);
};

} // namespace kestrova
