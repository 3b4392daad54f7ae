/*
 * Builds the refusals of an engine download, one factory per case. Each factory composes the
 * user's sentence first and only then moves its arguments into the payload, because a moved-from
 * string could no longer be quoted in the text.
 */
#include "KestrovaEngine/localengine/OllamaDownloadVerificationError.h"

namespace kestrova {

using E = OllamaDownloadVerificationError;

E E::insecureURL(std::string url) {
    std::string text = "Refusing insecure or hostless download URL: " + url + ".";
    return E(Kind::insecureURL, std::move(text), std::move(url));
}

E E::invalidChecksum(std::string digest) {
    std::string text =
        "Invalid SHA-256 checksum '" + digest + "'; expected 64 hexadecimal characters.";
    return E(Kind::invalidChecksum, std::move(text), std::move(digest));
}

E E::missingChecksum(std::string filename) {
    std::string text =
        "SHA-256 checksum for '" + filename + "' was not found in the checksum manifest.";
    return E(Kind::missingChecksum, std::move(text), std::move(filename));
}

// The status appears only when the server gave one: 404 ends the text with " (HTTP 404).", an
// absent status with a plain full stop. The second payload text stays empty.
E E::checksumFetchFailed(std::string url, std::optional<long> statusCode) {
    std::string text = "Failed to fetch SHA-256 checksum from " + url +
                       (statusCode ? " (HTTP " + std::to_string(*statusCode) + ")." : ".");
    return E(Kind::checksumFetchFailed, std::move(text), std::move(url), {}, statusCode);
}

// The order matters to readers of the payload: first() is the expected digest, second() the
// computed one.
E E::checksumMismatch(std::string expected, std::string actual) {
    std::string text =
        "Ollama archive SHA-256 mismatch (expected " + expected + ", got " + actual + ").";
    return E(Kind::checksumMismatch, std::move(text), std::move(expected), std::move(actual));
}

E E::unreadableArchive(std::string path) {
    std::string text =
        "Downloaded Ollama archive at '" + path + "' could not be read for SHA-256 verification.";
    return E(Kind::unreadableArchive, std::move(text), std::move(path));
}

} // namespace kestrova
