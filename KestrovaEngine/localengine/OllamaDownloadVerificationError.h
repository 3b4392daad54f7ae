// Why a downloaded Ollama engine was refused: an insecure address, a malformed or missing
// digest, a manifest that could not be fetched, a digest that does not match, or an archive
// that could not be read for hashing.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class OllamaDownloadVerificationError : public ValueError {
public:
    enum class Kind {
        insecureURL,
        invalidChecksum,
        missingChecksum,
        checksumFetchFailed,
        checksumMismatch,
        unreadableArchive
    };

    static OllamaDownloadVerificationError insecureURL(std::string url);
    static OllamaDownloadVerificationError invalidChecksum(std::string digest);
    static OllamaDownloadVerificationError missingChecksum(std::string filename);
    static OllamaDownloadVerificationError checksumFetchFailed(std::string url,
                                                               std::optional<long> statusCode);
    static OllamaDownloadVerificationError checksumMismatch(std::string expected,
                                                            std::string actual);
    static OllamaDownloadVerificationError unreadableArchive(std::string path);

    Kind kind() const { return m_kind; }
    // The payload texts in the order of the case's arguments.
    const std::string& first() const { return m_first; }
    const std::string& second() const { return m_second; }
    std::optional<long> statusCode() const { return m_statusCode; }

    bool operator==(const OllamaDownloadVerificationError& other) const {
        return m_kind == other.m_kind && m_first == other.m_first && m_second == other.m_second &&
               m_statusCode == other.m_statusCode;
    }

private:
    OllamaDownloadVerificationError(Kind kind, std::string description, std::string first,
                                    std::string second = {},
                                    std::optional<long> statusCode = std::nullopt)
        : ValueError(std::move(description)), m_kind(kind), m_first(std::move(first)),
          m_second(std::move(second)), m_statusCode(statusCode) {}

    Kind m_kind;
    std::string m_first;
    std::string m_second;
    std::optional<long> m_statusCode;
};

} // namespace kestrova
