#include "KestrovaEngine/ingestion/PDFParserError.h"

namespace kestrova {

PDFParserError PDFParserError::fileNotFound(const std::filesystem::path& file) {
    return PDFParserError(Code::fileNotFound, file, 0, "PDF file not found at " + file.string());
}

PDFParserError PDFParserError::invalidPDF(const std::filesystem::path& file) {
    return PDFParserError(Code::invalidPDF, file, 0,
                          "Failed to open PDF document at " + file.string());
}

PDFParserError PDFParserError::passwordProtected(const std::filesystem::path& file) {
    return PDFParserError(Code::passwordProtected, file, 0,
                          "PDF document '" + file.filename().string() +
                              "' is password-protected. Unlock or export an unencrypted copy "
                              "before importing.");
}

PDFParserError PDFParserError::pageRenderingFailed(int pageNumber) {
    // Kept as the message has always read: the parser swallows this failure (the page keeps
    // its text layer), so the text never reaches the user.
    return PDFParserError(Code::pageRenderingFailed, {}, pageNumber,
                          "Failed to render PDF page " + std::to_string(pageNumber) +
                              " to CGImage for OCR fallback");
}

} // namespace kestrova
