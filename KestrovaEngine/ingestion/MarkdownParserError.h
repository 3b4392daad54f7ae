// The Markdown parser's failure: one case per condition, each with the text the user reads.
// Immutable value; any thread.
#pragma once

#include <filesystem>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class MarkdownParserError : public ValueError {
public:
    enum class Code {
        fileNotFound,      // payload: file path
        unreadableContent, // payload: file path
    };

    static MarkdownParserError fileNotFound(const std::filesystem::path& file);
    static MarkdownParserError unreadableContent(const std::filesystem::path& file);

    Code code() const noexcept { return m_code; }
    const std::filesystem::path& file() const noexcept { return m_file; }

    // Same case with equal paths.
    bool operator==(const MarkdownParserError& other) const {
        return m_code == other.m_code && m_file == other.m_file;
    }

private:
    MarkdownParserError(Code code, std::filesystem::path file, std::string description)
        : ValueError(std::move(description)), m_code(code), m_file(std::move(file)) {}

    Code m_code;
    std::filesystem::path m_file;
};

} // namespace kestrova
