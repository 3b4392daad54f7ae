// Asks the publisher's feed, only when the user wants it, whether a newer release exists. The
// feed is a small JSON object fetched over HTTPS on every hop; nothing is downloaded or
// installed, a found release is only reported with its download address.
//
// Thread rules: an immutable object; checkForUpdates blocks its caller (run it on a worker) and
// may be called from any number of threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string_view>

#include "KestrovaEngine/maintenance/AppUpdateTypes.h"
#include "KestrovaEngine/platform/HttpSession.h"

namespace kestrova {

class AppUpdateChecker {
public:
    struct Limits {
        // The whole check, redirects and body included: a peer that trickles bytes cannot keep
        // it going past this.
        std::chrono::milliseconds totalDeadline{std::chrono::seconds(10)};
        // A larger feed is no feed of ours.
        std::size_t maximumBodyBytes = 1024 * 1024;
    };

    AppUpdateChecker() = default;
    explicit AppUpdateChecker(Limits limits) : m_limits(limits) {}

    // Throws AppUpdateError, the session's HttpTransportError (no connection, deadline passed,
    // certificate refused) or CancellationError. Strict Local Mode is tested before anything
    // else, so no request exists while it is on.
    AppUpdateCheckResult checkForUpdates(std::string_view currentVersion, const WebAddress& feedURL,
                                         bool isStrictLocalMode, const HttpSession& session,
                                         std::stop_token stop = {}) const;

    // True for a scheme "https" (any letter case) with a non-empty host.
    static bool isValidHTTPSURL(const WebAddress& url);

private:
    Limits m_limits;
};

} // namespace kestrova
