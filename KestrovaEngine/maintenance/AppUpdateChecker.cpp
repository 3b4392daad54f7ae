/*
 * Fetches a JSON release feed and compares its version with the running one, giving either an
 * up-to-date result or the details of a newer release. Local mode, the feed address and the
 * running version are checked before any request is sent. Redirects must meet the same HTTPS rule
 * as the feed address. A missing or unreadable version fails the check, while a missing download
 * address or notes only leaves that field unset.
 */
#include "KestrovaEngine/maintenance/AppUpdateChecker.h"

#include <atomic>
#include <memory>

#include "KestrovaEngine/platform/Json.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// The value of `key` when it is a string.
const json::Value* stringMember(const json::Value& object, const char* key) {
    // The pointer refers into `object`, so it is valid only while that value lives unchanged.
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? &*found : nullptr;
}

// The first of the two keys that holds a string.
const json::Value* firstString(const json::Value& object, const char* first, const char* second) {
    if (const json::Value* value = stringMember(object, first)) {
        return value;
    }
    return stringMember(object, second);
}

} // namespace

bool AppUpdateChecker::isValidHTTPSURL(const WebAddress& url) {
    return url.lowercasedScheme() == "https" && url.host() && !url.host()->empty();
}

AppUpdateCheckResult AppUpdateChecker::checkForUpdates(std::string_view currentVersion,
                                                       const WebAddress& feedURL,
                                                       bool isStrictLocalMode,
                                                       const HttpSession& session,
                                                       std::stop_token stop) const {
    if (isStrictLocalMode) {
        throw AppUpdateError::blockedByStrictLocalMode();
    }
    if (!isValidHTTPSURL(feedURL)) {
        throw AppUpdateError::insecureFeedURL();
    }
    auto running = SemanticVersion::parse(currentVersion);
    if (!running) {
        throw AppUpdateError::invalidVersion(std::string(currentVersion));
    }

    HttpRequest request("GET", feedURL);
    request.setHeader("Accept", "application/json");
    request.timeout = m_limits.totalDeadline;
    request.totalDeadline = m_limits.totalDeadline;
    request.maximumBodyBytes = m_limits.maximumBodyBytes;
    // Shared between this function and the redirect policy, which keeps its own reference, so the
    // flag outlives whichever of them ends first.
    auto refusedRedirect = std::make_shared<std::atomic<bool>>(false);
    request.redirectPolicy = [refusedRedirect](const WebAddress& target) {
        bool secure = isValidHTTPSURL(target);
        if (!secure) {
            refusedRedirect->store(true);
        }
        return secure;
    };

    HttpResponse response;
    try {
        response = session.send(request, stop);
    } catch (const HttpTransportError& error) {
        // A refused redirect's own answer may fail to read; the refusal is what counts.
        if (refusedRedirect->load()) {
            throw AppUpdateError::insecureFeedURL();
        }
        // A body over the size limit is reported as a bad feed; other transport errors pass
        // through unchanged.
        if (error.code() == HttpTransportError::dataLengthExceedsMaximum) {
            throw AppUpdateError::invalidFeedResponse();
        }
        throw;
    }
    // A refused redirect can also come back as an ordinary response. Testing the flag before the
    // status reports the insecure target and not a plain HTTP error.
    if (refusedRedirect->load()) {
        throw AppUpdateError::insecureFeedURL();
    }
    if (!response.head.isSuccess()) {
        throw AppUpdateError::httpError(response.head.status);
    }

    auto feed = json::tryParse(response.body);
    if (!feed || !feed->is_object()) {
        throw AppUpdateError::invalidFeedResponse();
    }
    // The second key is tried only when the first is missing or not a string. A "tag_name" string
    // that does not parse fails the check even beside a good "version".
    const json::Value* tag = firstString(*feed, "tag_name", "version");
    auto latest = tag ? SemanticVersion::parse(tag->get_ref<const std::string&>()) : std::nullopt;
    if (!latest) {
        throw AppUpdateError::invalidFeedResponse();
    }
    // An equal or older feed version counts as up to date: running 2.1.0 against a feed at 2.0.0
    // returns 2.0.0 as the latest.
    if (!(*latest > *running)) {
        return AppUpToDate{*latest};
    }

    AppUpdateInfo info;
    info.latestVersion = *latest;
    info.versionString = latest->description();
    if (const json::Value* download = firstString(*feed, "download_url", "html_url")) {
        auto url = WebAddress::parse(unicode::trim(download->get_ref<const std::string&>()));
        // An address that does not parse or is not HTTPS is dropped, and the update is still
        // reported.
        if (url && isValidHTTPSURL(*url)) {
            info.downloadURL = *url;
        }
    }
    if (const json::Value* notes = firstString(*feed, "notes", "body")) {
        info.releaseNotes = notes->get_ref<const std::string&>();
    }
    return info;
}

} // namespace kestrova
