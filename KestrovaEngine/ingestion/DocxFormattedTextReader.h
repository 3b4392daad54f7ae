// Reads a Word document for showing it formatted: the main body as formatted blocks (with what
// its styles say, when its styles part is readable), then each
// footnote and endnote as a plain paragraph labelled as the importer labels it, so a citation
// of a note finds its text too. The package is read under the importer's limits; nothing is
// fetched and drawings are dropped.
// Thread rules: stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>

#include "KestrovaEngine/ingestion/DocxStyleSheet.h"
#include "KestrovaEngine/ingestion/FormattedText.h"
#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "KestrovaEngine/platform/Bytes.h"

namespace kestrova {

struct DocxFormattedTextReader {
    // The blocks of a "word/document.xml" under those styles; none when it is not well-formed.
    static std::optional<FormattedDocument> readBody(const Bytes& documentXml,
                                                     const DocxStyleSheet& styles = {});

    // The whole document. Throws OfficeParserError as the importer does: the file is missing,
    // no readable package, over the package limits, or its body is missing or malformed.
    static FormattedDocument read(const std::filesystem::path& fileURL);
    static FormattedDocument read(const ZipArchive& archive);
};

} // namespace kestrova
