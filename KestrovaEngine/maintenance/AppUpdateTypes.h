// The outcome of an update check: the newer release found, or the feed's version when the
// running one is current, and the failures the checker raises itself.
// Thread rules: immutable values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "KestrovaEngine/maintenance/SemanticVersion.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/WebAddress.h"

namespace kestrova {

struct AppUpdateInfo {
    SemanticVersion latestVersion;
    std::string versionString;             // latestVersion's text form, not the feed's raw text
    std::optional<WebAddress> downloadURL; // only an https address with a host
    std::string releaseNotes;              // plain text; empty when the feed has none
    bool operator==(const AppUpdateInfo&) const = default;
};

struct AppUpToDate {
    SemanticVersion latest;
    bool operator==(const AppUpToDate&) const = default;
};

// upToDate(latest:) or updateAvailable(_:).
using AppUpdateCheckResult = std::variant<AppUpToDate, AppUpdateInfo>;

class AppUpdateError : public ValueError {
public:
    enum class Kind {
        invalidVersion,
        httpError,
        blockedByStrictLocalMode,
        insecureFeedURL,
        invalidFeedResponse,
    };

    static AppUpdateError invalidVersion(std::string text);
    static AppUpdateError httpError(long status);
    static AppUpdateError blockedByStrictLocalMode();
    static AppUpdateError insecureFeedURL();
    static AppUpdateError invalidFeedResponse();

    Kind kind() const noexcept { return m_kind; }
    // The running version's text of invalidVersion, or empty.
    const std::string& versionText() const noexcept { return m_versionText; }
    // The HTTP status of httpError, or 0.
    long status() const noexcept { return m_status; }

    bool operator==(const AppUpdateError& other) const {
        return m_kind == other.m_kind && m_versionText == other.m_versionText &&
               m_status == other.m_status;
    }

private:
    AppUpdateError(Kind kind, std::string description, std::string versionText = {},
                   long status = 0)
        : ValueError(std::move(description)), m_kind(kind), m_versionText(std::move(versionText)),
          m_status(status) {}

    Kind m_kind;
    std::string m_versionText;
    long m_status;
};

} // namespace kestrova
