// Imports EPUB books: the package document found through "META-INF/container.xml", every
// spine chapter in reading order cut into sections at its headings, each section chunked under
// its heading. Chapters the XML reader cannot read go through a tag-stripping fallback.
// Thread rules: a plain value; parse calls share nothing and may run on any threads at once.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/EPUBChapterDelegate.h"
#include "KestrovaEngine/ingestion/EPUBParserError.h"
#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/model/Values.h"

namespace kestrova {

struct EPUBDocumentParser {
    int targetTokens = 500; // chunk size passed to the chunker
    int overlapTokens = 50; // overlap passed to the chunker

    // Every chapter's chunks, indices running on across the book. Throws EPUBParserError:
    // fileNotFound, invalidArchive, missingContainer, missingRootfile (no usable path, or no such
    // entry), parsingFailed (package document not well-formed); nothing inside the book after
    // the package document fails the import. Throws CancellationError when `stop` is requested.
    std::vector<DocumentChunk> parse(const std::filesystem::path& fileURL,
                                     const std::string& documentId,
                                     std::stop_token stop = {}) const;
    // The same over a book already in memory (the file-opening errors aside).
    std::vector<DocumentChunk> parse(const ZipArchive& archive, const std::string& documentId,
                                     std::stop_token stop = {}) const;

    // Chapter bytes with the common HTML named entities replaced by their characters (the
    // spaces by a plain space) and any other named entity XML does not predefine by a space,
    // so that the XML reader can read them. Bytes that are not UTF-8 are read as ISO Latin-1.
    static Bytes sanitizeXHTMLData(const Bytes& data);

    // The chapter as at most one section: titled by its first h1 (else its title element, else
    // defaultTitle), holding all its text with tags replaced by spaces; style sheets and scripts
    // are left out.
    static std::vector<EPUBChapterDelegate::Section>
    fallbackExtractSections(const Bytes& data, const std::string& defaultTitle);

    bool operator==(const EPUBDocumentParser&) const = default;
};

} // namespace kestrova
