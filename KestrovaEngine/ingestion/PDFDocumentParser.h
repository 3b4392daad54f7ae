// Turns a PDF into chunks anchored to their pages: each page's text layer, and for a page with
// too little text (a scan, an image of text) the text recognised from its rendered image.
// Thread rules: a plain value; parse calls share nothing and may run on any threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/PDFParseResult.h"
#include "KestrovaEngine/ingestion/PDFParserError.h"
#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova {

struct PDFDocumentParser {
    int targetTokens = 500; // chunk size passed to the chunker
    int overlapTokens = 50; // overlap passed to the chunker
    int ocrThreshold = 20;  // a page whose trimmed text has fewer characters is recognised
    // Workers that recognise pages at once; 0 means one per core. Each holds one recognition
    // engine and the page it reads, so the count is bounded by memory too, whatever is asked
    // for: at the page-size bound the workers together take at most a quarter of the
    // machine's memory and half of what is free (see RecognitionWorkers.h).
    int recognitionThreads = 0;

    // Every chunk with the page counts. Throws PDFParserError: fileNotFound when nothing is at
    // the path, invalidPDF when it is not a readable PDF, passwordProtected when it opens
    // locked (before any page is read). Pages that cannot be read, rendered or recognised never
    // fail the document. Pages needing recognition are recognised in parallel on all cores
    // (as many as memory allows), one recognition engine per worker; the result is the same
    // as one page after another. Throws CancellationError when `stop` is requested.
    PDFParseResult parseWithMetadata(const std::filesystem::path& fileURL,
                                     const std::string& documentId,
                                     std::stop_token stop = {}) const;

    // The chunks of parseWithMetadata alone.
    std::vector<DocumentChunk> parse(const std::filesystem::path& fileURL,
                                     const std::string& documentId,
                                     std::stop_token stop = {}) const;

    bool operator==(const PDFDocumentParser&) const = default;
};

// The bitmap size for recognising a page of the given box (in points) and rotation (degrees):
// twice the point size, sides swapped for a quarter turn, each rounded up and at least 1.
// None when a side is not finite or the bitmap would exceed kMaxRecognitionPixels: such a page
// counts as one that cannot be rendered and keeps its text layer.
struct RecognitionBitmapSize {
    int width = 0;
    int height = 0;
    bool operator==(const RecognitionBitmapSize&) const = default;
};
inline constexpr double kMaxRecognitionPixels = 100'000'000.0;
inline constexpr int kRecognitionDpi = 144;
std::optional<RecognitionBitmapSize> recognitionBitmapSize(double boxWidth, double boxHeight,
                                                           int rotationDegrees);

} // namespace kestrova
