/*
 * Resolves a document's location in a fixed order: the bookmark is tried first, the stored path is
 * the fallback, access is started on the result, and a stale bookmark is renewed after that. The
 * outcome of starting access is captured in the returned callback, which is the only link between
 * opening and closing, so a caller that drops the callback leaves the access open.
 */
#include "KestrovaEngine/storage/SecurityScopedURLResolver.h"

#include <atomic>
#include <memory>
#include <system_error>

#include "KestrovaEngine/platform/SecurityScope.h"

namespace kestrova {

namespace {

// The file location of a stored path, absolute as a file URL made from a path is.
std::filesystem::path fileURL(const std::string& filePath) {
    // An empty stored path stays an empty location instead of being resolved against the working
    // directory.
    if (filePath.empty()) {
        return {};
    }
    // The error_code overload keeps this from throwing on a file system error; the path is then
    // used as stored.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(filePath, error);
    return error ? std::filesystem::path(filePath) : absolute;
}

SecurityScopedURLResolver::StopAccessing stopAccessingCallback(std::filesystem::path url,
                                                               bool accessStarted) {
    // A start that failed must not be balanced by a stop, so the callback does nothing, and
    // callers can run it without checking.
    if (!accessStarted) {
        return [] {};
    }
    // Shared by every copy of the callback, so the access is closed once however often it runs.
    auto open = std::make_shared<std::atomic<bool>>(true);
    // exchange returns the previous value, so the first call sees true and closes the access,
    // while a second call, even from another copy or thread, sees false and skips it. The callback
    // owns its own url, so it can outlive the document.
    return [url = std::move(url), open] {
        if (open->exchange(false)) {
            SecurityScope::stopAccessing(url);
        }
    };
}

} // namespace

SecurityScopedURLResolver::RefreshedResolution
SecurityScopedURLResolver::resolveURLAndRefreshIfNeeded(const Document& document) {
    std::optional<SecurityScope::ResolvedBookmark> resolved;
    if (document.securityBookmark) {
        resolved = SecurityScope::resolveBookmark(*document.securityBookmark);
    }
    std::filesystem::path url = resolved ? resolved->url : fileURL(document.filePath);
    const bool accessStarted = SecurityScope::startAccessing(url);

    std::optional<Bytes> refreshed;
    // Runs after access was started on the same location. If no new bookmark can be made,
    // refreshed stays empty and the resolved location is still returned.
    if (resolved && resolved->isStale) {
        refreshed = SecurityScope::makeBookmark(resolved->url);
    }
    // Takes a copy of url, so it must come before the next line moves url into the result.
    StopAccessing stop = stopAccessingCallback(url, accessStarted);
    return RefreshedResolution{std::move(url), std::move(refreshed), std::move(stop)};
}

SecurityScopedURLResolver::Resolution
SecurityScopedURLResolver::resolveURL(const Document& document) {
    // Only the renewed bookmark is dropped; the access is open as in the full call, so the
    // callback still has to be run.
    RefreshedResolution resolved = resolveURLAndRefreshIfNeeded(document);
    return Resolution{std::move(resolved.url), std::move(resolved.stopAccessing)};
}

std::optional<Bytes> SecurityScopedURLResolver::makeBookmark(const std::filesystem::path& url) {
    return SecurityScope::makeBookmark(url);
}

} // namespace kestrova
