// The EPUB parser's failure: one case per condition, each with the text the user reads.
// Immutable value; any thread.
#pragma once

#include <filesystem>
#include <string>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class EPUBParserError : public ValueError {
public:
    enum class Code {
        fileNotFound,     // payload: file path
        invalidArchive,   // payload: detail
        missingContainer, // payload: detail
        missingRootfile,  // payload: detail
        parsingFailed,    // payload: detail
    };

    static EPUBParserError fileNotFound(const std::filesystem::path& file);
    static EPUBParserError invalidArchive(std::string detail);
    static EPUBParserError missingContainer(std::string detail);
    static EPUBParserError missingRootfile(std::string detail);
    static EPUBParserError parsingFailed(std::string detail);

    Code code() const noexcept { return m_code; }
    // The file of fileNotFound; empty otherwise.
    const std::filesystem::path& file() const noexcept { return m_file; }
    // The detail of the other cases; empty for fileNotFound.
    const std::string& detail() const noexcept { return m_detail; }

    // Same case with equal payloads.
    bool operator==(const EPUBParserError& other) const {
        return m_code == other.m_code && m_file == other.m_file && m_detail == other.m_detail;
    }

private:
    EPUBParserError(Code code, std::filesystem::path file, std::string detail,
                    std::string description)
        : ValueError(std::move(description)), m_code(code), m_file(std::move(file)),
          m_detail(std::move(detail)) {}

    Code m_code;
    std::filesystem::path m_file;
    std::string m_detail;
};

} // namespace kestrova
