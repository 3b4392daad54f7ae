// The failure of a Word, Excel or PowerPoint import: one case per condition, each with the
// text the user reads. Immutable value; any thread.
#pragma once

#include <filesystem>
#include <string>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class OfficeParserError : public ValueError {
public:
    enum class Code {
        fileNotFound,   // payload: file path
        invalidArchive, // payload: message
        missingContent, // payload: message
        parsingFailed,  // payload: message
    };

    static OfficeParserError fileNotFound(const std::filesystem::path& file);
    static OfficeParserError invalidArchive(std::string message);
    static OfficeParserError missingContent(std::string message);
    static OfficeParserError parsingFailed(std::string message);

    Code code() const noexcept { return m_code; }
    // The file of fileNotFound; empty otherwise.
    const std::filesystem::path& file() const noexcept { return m_file; }
    // The message of the other cases; empty for fileNotFound.
    const std::string& message() const noexcept { return m_message; }

    // Same case with equal payloads.
    bool operator==(const OfficeParserError& other) const {
        return m_code == other.m_code && m_file == other.m_file && m_message == other.m_message;
    }

private:
    OfficeParserError(Code code, std::filesystem::path file, std::string message,
                      std::string description)
        : ValueError(std::move(description)), m_code(code), m_file(std::move(file)),
          m_message(std::move(message)) {}

    Code m_code;
    std::filesystem::path m_file;
    std::string m_message;
};

} // namespace kestrova
