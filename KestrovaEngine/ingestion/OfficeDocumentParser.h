// Imports Office Open XML packages: Word (DOCX) sections under their headings, Excel (XLSX)
// batches of rows per sheet, PowerPoint (PPTX) slides with their speaker notes, each cut into
// anchored chunks by the semantic chunker.
// Thread rules: a plain value; parse calls share nothing and may run on any threads at once.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova {

struct OfficeDocumentParser {
    // All three are always given by the caller (the import run uses 500, 50 and 50).
    OfficeDocumentParser(int targetTokens, int overlapTokens, int rowsPerBatch)
        : targetTokens(targetTokens), overlapTokens(overlapTokens), rowsPerBatch(rowsPerBatch) {}

    int targetTokens;  // target chunk size passed to the chunker
    int overlapTokens; // overlap passed to the chunker
    int rowsPerBatch;  // spreadsheet rows per unit of text; below 1 counts as 1

    // Sections of "word/document.xml" under the heading that opens them ("Document" before the
    // first heading), then "Footnotes" and "Endnotes". Throws OfficeParserError: fileNotFound,
    // invalidArchive, missingContent (no main body), parsingFailed (main body not well-formed).
    std::vector<DocumentChunk> parseDocx(const std::filesystem::path& fileURL,
                                         const std::string& documentId,
                                         std::stop_token stop = {}) const;

    // Every sheet the workbook lists, hidden or not, in batches of rowsPerBatch non-blank rows
    // anchored by sheet name and row range ("1-50"). Throws OfficeParserError only for a missing
    // file or an unreadable archive.
    std::vector<DocumentChunk> parseXlsx(const std::filesystem::path& fileURL,
                                         const std::string& documentId,
                                         std::stop_token stop = {}) const;

    // One unit per slide, anchored as page n (its place in slide-number order), with its
    // speaker notes after "Speaker Notes:\n". Throws OfficeParserError only for a missing file or
    // an unreadable archive.
    std::vector<DocumentChunk> parsePptx(const std::filesystem::path& fileURL,
                                         const std::string& documentId,
                                         std::stop_token stop = {}) const;

    // The same three over a package already in memory (the file-opening errors aside).
    std::vector<DocumentChunk> parseDocx(const ZipArchive& archive, const std::string& documentId,
                                         std::stop_token stop = {}) const;
    std::vector<DocumentChunk> parseXlsx(const ZipArchive& archive, const std::string& documentId,
                                         std::stop_token stop = {}) const;
    std::vector<DocumentChunk> parsePptx(const ZipArchive& archive, const std::string& documentId,
                                         std::stop_token stop = {}) const;

    // All of them throw CancellationError when `stop` is requested.

    bool operator==(const OfficeDocumentParser&) const = default;
};

} // namespace kestrova
