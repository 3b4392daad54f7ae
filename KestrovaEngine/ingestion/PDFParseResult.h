// What parsing one PDF yields: its chunks and the page counts the import run reports.
#pragma once

#include <cstdint>
#include <vector>

#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova {

struct PDFParseResult {
    // Every chunk, pages in order, indices running from 0 across the document.
    std::vector<DocumentChunk> chunks;
    // The document's number of pages.
    std::int64_t pageCount = 0;
    // Pages whose recognised text replaced the text layer.
    std::int64_t ocrPageCount = 0;
    // Pages that gave no text: pages that could not be read, and pages still empty after
    // recognition.
    std::int64_t emptyPageCount = 0;

    bool operator==(const PDFParseResult&) const = default;
};

} // namespace kestrova
