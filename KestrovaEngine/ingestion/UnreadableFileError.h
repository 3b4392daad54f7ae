// The failure of a picked or dropped file that cannot be read at all (gone, a dangling link, no
// permission, a pipe or device): the import reports it with the reason instead of storing an
// empty document. Immutable value; any thread.
#pragma once

#include <filesystem>
#include <string>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class UnreadableFileError : public ValueError {
public:
    enum class Code {
        unreadable, // payload: file path and the reason
    };

    // "'<name>' could not be read: <reason>."
    static UnreadableFileError unreadable(const std::filesystem::path& file, std::string reason);
    // The same with the system's text for `error` (an errno value) as the reason.
    static UnreadableFileError fromErrno(const std::filesystem::path& file, int error);

    Code code() const noexcept { return m_code; }
    const std::filesystem::path& file() const noexcept { return m_file; }
    const std::string& reason() const noexcept { return m_reason; }

    bool operator==(const UnreadableFileError& other) const {
        return m_code == other.m_code && m_file == other.m_file && m_reason == other.m_reason;
    }

private:
    UnreadableFileError(Code code, std::filesystem::path file, std::string reason,
                        std::string description)
        : ValueError(std::move(description)), m_code(code), m_file(std::move(file)),
          m_reason(std::move(reason)) {}

    Code m_code;
    std::filesystem::path m_file;
    std::string m_reason;
};

} // namespace kestrova
