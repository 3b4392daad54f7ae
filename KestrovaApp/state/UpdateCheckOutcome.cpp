/*
 * Runs the engine's update check and shapes its result for display. runUpdateCheck() turns a newer
 * release, an up-to-date answer or an exception into a status line, and only a newer release also
 * fills the record, through updateInfoRecord(). chosenUpdateFeed() picks the address beforehand.
 */
#include "KestrovaApp/state/UpdateCheckOutcome.h"

#include "KestrovaApp/state/MaintenanceBuildSettings.h"

#include "KestrovaEngine/maintenance/AppUpdateChecker.h"
#include "KestrovaEngine/platform/EngineError.h"

#include <variant>

namespace vantorel {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Blank text gives no address and never reaches the parser.
std::optional<kestrova::WebAddress> parsedTrimmed(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return kestrova::WebAddress::parse(trimmed.toStdString());
}

} // namespace

UpdateCheckOutcome runUpdateCheck(const std::string& runningVersion, const kestrova::WebAddress& feed,
                                  bool isStrictLocalMode, const kestrova::HttpSession& session,
                                  std::stop_token stop) {
    try {
        const kestrova::AppUpdateCheckResult result = kestrova::AppUpdateChecker().checkForUpdates(
            runningVersion, feed, isStrictLocalMode, session, std::move(stop));
        if (const auto* info = std::get_if<kestrova::AppUpdateInfo>(&result)) {
            return {"Version " + qs(info->versionString) + " is available.", updateInfoRecord(*info)};
        }
        // The newer release has returned above, so the other result is expected here; std::get
        // would throw on a mismatch, and the last handler would turn that into a status line.
        const auto& current = std::get<kestrova::AppUpToDate>(result);
        return {"You're up to date (v" + qs(runningVersion) + "; latest v" +
                    qs(current.latest.description()) + ").",
                {}};
    } catch (const kestrova::ValueError& error) {
        // Caught ahead of the general handler to show the error's own description.
        return {qs(error.errorDescription()), {}};
    } catch (...) {
        return {qs(kestrova::describeException(std::current_exception())), {}};
    }
}

UpdateInfoRecord updateInfoRecord(const kestrova::AppUpdateInfo& info) {
    UpdateInfoRecord record;
    record.found = true;
    record.latestVersion = qs(info.latestVersion.description());
    record.versionString = qs(info.versionString);
    record.downloadURL = info.downloadURL ? qs(info.downloadURL->absoluteString()) : QString();
    record.releaseNotes = qs(info.releaseNotes);
    // Decided apart from the address text: an address that fails the check still fills downloadURL
    // but gets no button.
    record.hasDownloadButton =
        info.downloadURL && kestrova::AppUpdateChecker::isValidHTTPSURL(*info.downloadURL);
    record.hasReleaseNotes = !record.releaseNotes.trimmed().isEmpty();
    return record;
}

std::optional<kestrova::WebAddress> chosenUpdateFeed(const QString& argument) {
    // Tested before trimming: an argument of spaces counts as given and yields no feed, not the
    // default.
    if (!argument.isEmpty()) {
        return parsedTrimmed(argument);
    }
    if (auto configured = parsedTrimmed(QString::fromUtf8(build::updateFeedURL))) {
        return configured;
    }
    return kestrova::WebAddress::parse(build::defaultUpdateFeedURL);
}

} // namespace vantorel
