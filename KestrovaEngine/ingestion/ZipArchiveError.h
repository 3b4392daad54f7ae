// The ZIP reader's failure: one case per condition, each with the text the user reads.
// Immutable value; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class ZipArchiveError : public ValueError {
public:
    enum class Code {
        fileNotFound,                 // payload: entry name
        unsupportedCompressionMethod, // payload: method
        decompressionFailed,          // payload: entry name
        readError,                    // payload: message
        invalidZipArchive,            // no payload
    };

    static ZipArchiveError fileNotFound(std::string entryName);
    static ZipArchiveError unsupportedCompressionMethod(std::uint16_t method);
    static ZipArchiveError decompressionFailed(std::string entryName);
    static ZipArchiveError readError(std::string message);
    static ZipArchiveError invalidZipArchive();

    Code code() const noexcept { return m_code; }
    // The entry name or message of the cases that carry text; empty otherwise.
    const std::string& text() const noexcept { return m_text; }
    // The method of unsupportedCompressionMethod; 0 otherwise.
    std::uint16_t method() const noexcept { return m_method; }

    // Same case with equal payloads.
    bool operator==(const ZipArchiveError& other) const {
        return m_code == other.m_code && m_text == other.m_text && m_method == other.m_method;
    }

private:
    ZipArchiveError(Code code, std::string text, std::uint16_t method, std::string description)
        : ValueError(std::move(description)), m_code(code), m_text(std::move(text)),
          m_method(method) {}

    Code m_code;
    std::string m_text;
    std::uint16_t m_method;
};

} // namespace kestrova
