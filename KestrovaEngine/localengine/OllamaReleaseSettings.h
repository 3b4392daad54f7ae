// Where the Ollama engine is downloaded from: the release host, the archive for this machine
// and the size assumed for it when the server announces none. Settings of the application.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

struct OllamaReleaseSettings {
    // The host of the Ollama project's release downloads; also the only host from which an
    // archive may be installed without a digest given by the caller.
    std::string releaseHost = "github.com";
    // The Linux archive for this machine's architecture (amd64 or arm64).
    std::string archiveName;
    // Bytes assumed for the archive in progress reports when the server announces no size.
    std::int64_t assumedArchiveSize = 0;

    // github.com, the archive of the architecture this program was built for, ~1.8 GB.
    static OllamaReleaseSettings standard();

    bool operator==(const OllamaReleaseSettings&) const = default;
};

} // namespace kestrova
