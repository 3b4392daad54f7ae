/*
 * Turns one file into a stored document: the parser picked by extension yields chunks, the
 * embedding service gives each chunk a vector, and the store writer saves everything in one call
 * at the end. Nothing goes to the writer for saving before that call, so an exception from any
 * earlier step leaves no partial document behind. What the parser has to tell the user travels
 * beside the chunks and ends up in the returned outcome, next to whether the Matter was gone.
 */
#include "KestrovaApp/runs/Ingestion.h"

#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "KestrovaEngine/ingestion/ImportedFile.h"
#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/PDFDocumentParser.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/SecurityScope.h"
#include "KestrovaEngine/platform/Uuid.h"
#include "KestrovaEngine/storage/EmbeddingSpool.h"

#include <optional>
#include <system_error>

namespace vantorel {

namespace {

// Shared by all the parsers below, so that chunk sizes stay comparable whatever the file type.
constexpr int targetTokens = 500;
constexpr int overlapTokens = 50;
// About 6 MB of vectors: below that, holding them costs less than a file.
constexpr std::size_t spooledFromChunks = 4096;

// What every parser branch is reduced to, so that the ingestion need not know the file type. The
// two texts are alternatives: a PDF without chunks sets the error, a PDF read partly by OCR sets
// the notice.
struct ParsedFile {
    std::vector<kestrova::DocumentChunk> chunks;
    std::int64_t pages = 0;
    std::optional<std::string> notice;
    std::optional<std::string> emptyExtractionError;
    std::int64_t ocrPageCount = 0;
};

// The type must already be in lower case, since it is compared literally. The document id is
// passed on so that the chunks belong to the document record built later with the same id.
ParsedFile parseFile(const std::filesystem::path& file, const std::string& name,
                     const std::string& type, const std::string& documentId, std::stop_token stop) {
    ParsedFile parsed;
    if (type == "pdf") {
        kestrova::PDFDocumentParser parser;
        parser.targetTokens = targetTokens;
        parser.overlapTokens = overlapTokens;
        parser.ocrThreshold = 20;
        auto result = parser.parseWithMetadata(file, documentId, stop);
        parsed.pages = result.pageCount;
        const std::string pages = std::to_string(result.pageCount);
        // No chunks at all wins over the OCR notice, and the OCR page count then stays 0. With 3
        // of 12 pages recognised and some text found, the notice says 3 of 12 and the count is 3.
        if (result.chunks.empty()) {
            parsed.emptyExtractionError = "'" + name +
                                          "' yielded no extractable text (even after Tesseract OCR across " +
                                          pages + " page(s)); 0 searchable chunks were indexed.";
        } else if (result.ocrPageCount >= 1) {
            parsed.notice = "Indexed '" + name + "' using Tesseract OCR on " +
                            std::to_string(result.ocrPageCount) + " of " + pages + " page(s).";
            parsed.ocrPageCount = result.ocrPageCount;
        }
        parsed.chunks = std::move(result.chunks);
        return parsed;
    }
    const kestrova::OfficeDocumentParser office(targetTokens, overlapTokens, 50);
    if (type == "docx") {
        parsed.chunks = office.parseDocx(file, documentId, stop);
    } else if (type == "xlsx") {
        parsed.chunks = office.parseXlsx(file, documentId, stop);
    } else if (type == "pptx") {
        parsed.chunks = office.parsePptx(file, documentId, stop);
    } else if (type == "md" || type == "markdown") {
        parsed.chunks = kestrova::MarkdownDocumentParser{targetTokens, overlapTokens}.parse(file, documentId);
    } else if (type == "epub") {
        parsed.chunks = kestrova::EPUBDocumentParser{targetTokens, overlapTokens}.parse(file, documentId);
    } else {
        // Every extension not named above is read as plain text. Such a file has no structure to
        // anchor to, so all its chunks share the one heading, and the running index starts at 0.
        const std::string text = kestrova::DocumentImportSupport::extractPlainText(file);
        std::int64_t index = 0;
        parsed.chunks = kestrova::SemanticChunker::chunkText(
            text, documentId, kestrova::SemanticAnchor::heading("Section 1"), targetTokens,
            overlapTokens, index);
        if (parsed.chunks.empty()) {
            parsed.notice = "'" + name + "' contained no extractable text (0 chunks indexed).";
        }
    }
    // These formats report no page count here, so the number of chunks stands in for it, with at
    // least one page: 7 chunks give 7, and an empty file gives 1.
    parsed.pages = std::max<std::int64_t>(1, static_cast<std::int64_t>(parsed.chunks.size()));
    return parsed;
}

} // namespace

IngestionOutcome performIngestion(const std::filesystem::path& file, const std::string& matterId,
                                  const std::optional<std::string>& attachToSessionId,
                                  kestrova::InferenceService& embeddingService, StoreWriter& writer,
                                  std::stop_token stop) {
    // Made before parsing because the chunks and the document record must carry the same id.
    const std::string documentId = kestrova::makeUuidString();
    const std::string name = file.filename().string();
    const std::string type = kestrova::DocumentImportSupport::lowercasedExtension(file);
    // With the error code a failing size query does not throw; the document is then recorded with
    // size 0.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Read first: a file that cannot be read fails here, with the reason.
    const std::string hash =
        kestrova::ImportedFile::contentHash(file, stop).value_or(kestrova::makeUuidString());

    ParsedFile parsed = parseFile(file, name, type, documentId, stop);
    const auto now = kestrova::Date::now();
    IngestionOutcome outcome;
    outcome.document = kestrova::Document(documentId, name, file.string(), type,
                                          kestrova::SecurityScope::makeBookmark(file),
                                          ec ? 0 : static_cast<std::int64_t>(size), hash,
                                          parsed.pages, matterId, now, now);
    outcome.statusNotice = std::move(parsed.notice);
    outcome.emptyExtractionError = std::move(parsed.emptyExtractionError);
    outcome.ocrPageCount = parsed.ocrPageCount;

    const std::string model = embeddingService.embeddingModelIdentifier().value_or("apple-nlembedding");
    // A document is saved in one transaction once every chunk is embedded; a large one's
    // vectors wait for that in a spool file rather than beside its chunks' texts in memory.
    std::optional<kestrova::EmbeddingSpool> spool;
    // The spool is sized by the chunk count and addressed by chunk index: 4095 chunks keep their
    // vectors in memory, 4096 use the file.
    if (parsed.chunks.size() >= spooledFromChunks) {
        spool.emplace(writer.spoolFolder(), parsed.chunks.size());
    }
    for (std::size_t index = 0; index < parsed.chunks.size(); ++index) {
        auto& chunk = parsed.chunks[index];
        auto vector = embeddingService.generateEmbedding(chunk.textContent, stop);
        // A vector goes to one place only. When spooled, it is found again by its chunk's
        // position, so the chunks must not be reordered or removed between here and the save. The
        // model name is set on the chunk in both cases.
        if (spool) {
            spool->put(index, vector);
        } else {
            chunk.embedding = std::move(vector);
        }
        chunk.embeddingModel = model;
    }
    // The last point at which a stop prevents the save. It also covers a file without chunks, for
    // which the loop above never ran and so never passed the token on.
    if (stop.stop_requested()) {
        throw kestrova::CancellationError();
    }
    // The writer gets the spool by pointer, or null when the vectors sit in the chunks; the spool
    // is a local and lives until this function returns. A false result means the Matter is gone,
    // which is reported in the outcome and not thrown.
    outcome.matterDeleted = !writer.saveDocumentWithChunksAndWait(
        outcome.document, std::move(parsed.chunks), attachToSessionId, spool ? &*spool : nullptr);
    return outcome;
}

} // namespace vantorel
