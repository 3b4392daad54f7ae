// The PDF parser's failure: one case per condition, each with the text the user reads.
// Immutable value; any thread.
#pragma once

#include <filesystem>
#include <string>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class PDFParserError : public ValueError {
public:
    enum class Code {
        fileNotFound,        // payload: file path
        invalidPDF,          // payload: file path
        passwordProtected,   // payload: file path
        pageRenderingFailed, // payload: page number
    };

    static PDFParserError fileNotFound(const std::filesystem::path& file);
    static PDFParserError invalidPDF(const std::filesystem::path& file);
    static PDFParserError passwordProtected(const std::filesystem::path& file);
    static PDFParserError pageRenderingFailed(int pageNumber);

    Code code() const noexcept { return m_code; }
    // The file of the first three cases; empty for pageRenderingFailed.
    const std::filesystem::path& file() const noexcept { return m_file; }
    // The page number of pageRenderingFailed; 0 otherwise.
    int pageNumber() const noexcept { return m_pageNumber; }

    // Same case with equal payloads.
    bool operator==(const PDFParserError& other) const {
        return m_code == other.m_code && m_file == other.m_file &&
               m_pageNumber == other.m_pageNumber;
    }

private:
    PDFParserError(Code code, std::filesystem::path file, int pageNumber, std::string description)
        : ValueError(std::move(description)), m_code(code), m_file(std::move(file)),
          m_pageNumber(pageNumber) {}

    Code m_code;
    std::filesystem::path m_file;
    int m_pageNumber;
};

} // namespace kestrova
