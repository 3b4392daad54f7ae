// The first look an import takes at a file: its bytes are read once for their content hash, and
// a file that cannot be read fails there with the reason, before any parser could take it for
// an empty document.
// Stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace kestrova {

struct ImportedFile {
    // The SHA-256 of the file's bytes as lower-case hexadecimal; absent for a bundle folder
    // (an RTFD), which has no bytes of its own. Throws UnreadableFileError when the file is
    // missing (a dangling link too), cannot be opened or read, or is no regular file (a pipe
    // would wait for a writer for ever); CancellationError when `stop` is requested.
    static std::optional<std::string> contentHash(const std::filesystem::path& file,
                                                  std::stop_token stop);
};

} // namespace kestrova
