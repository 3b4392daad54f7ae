#include "KestrovaEngine/platform/SupportFolder.h"

#include <cstdlib>
#include <system_error>

namespace kestrova {

std::filesystem::path applicationSupportDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path path(xdg);
        if (path.is_absolute()) {
            return path;
        }
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share";
    }
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temp;
}

} // namespace kestrova
