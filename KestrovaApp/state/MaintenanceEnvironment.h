// What the update check, the diagnostics report and the legal texts are built over. The shell
// leaves it empty (this machine's network, share folder and home); tests point it at a local
// fake release host and temporary folders.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace kestrova {
class HttpSession;
}

namespace vantorel {

struct MaintenanceEnvironment {
    // The session update checks go through; absent: the process's shared session.
    std::shared_ptr<kestrova::HttpSession> updateSession;
    // The folder whose PRIVACY.md and TERMS.md replace the built-in legal texts; absent: the
    // installed share folder found from the executable.
    std::optional<std::filesystem::path> legalShareFolder;
    // The home folder removed from the diagnostics log; absent: this user's.
    std::optional<std::filesystem::path> homeFolder;
};

} // namespace vantorel
