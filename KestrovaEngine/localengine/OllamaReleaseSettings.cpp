/*
 * The archive name is fixed at compile time: every target other than 64-bit ARM gets the amd64
 * archive.
 */
#include "KestrovaEngine/localengine/OllamaReleaseSettings.h"

namespace kestrova {

OllamaReleaseSettings OllamaReleaseSettings::standard() {
    OllamaReleaseSettings settings;
#if defined(__aarch64__)
    settings.archiveName = "ollama-linux-arm64.tgz";
#else
    settings.archiveName = "ollama-linux-amd64.tgz";
#endif
    settings.assumedArchiveSize = 1'800'000'000;
    return settings;
}

} // namespace kestrova
