#include "KestrovaEngine/maintenance/AppUpdateTypes.h"

namespace kestrova {

AppUpdateError AppUpdateError::invalidVersion(std::string text) {
    std::string description = "Invalid semantic version string: '" + text + "'.";
    return AppUpdateError(Kind::invalidVersion, std::move(description), std::move(text));
}

AppUpdateError AppUpdateError::httpError(long status) {
    return AppUpdateError(Kind::httpError,
                          "Update check failed with HTTP status " + std::to_string(status) + ".",
                          {}, status);
}

AppUpdateError AppUpdateError::blockedByStrictLocalMode() {
    return AppUpdateError(Kind::blockedByStrictLocalMode,
                          "Update checks are blocked while Strict Local Mode is enabled.");
}

AppUpdateError AppUpdateError::insecureFeedURL() {
    return AppUpdateError(Kind::insecureFeedURL,
                          "Update feed URL must use HTTPS with a valid host.");
}

AppUpdateError AppUpdateError::invalidFeedResponse() {
    return AppUpdateError(Kind::invalidFeedResponse,
                          "Update feed returned an invalid or unrecognized JSON payload.");
}

} // namespace kestrova
