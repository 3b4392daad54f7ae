// Turns an imported document back into a readable file location: its bookmark when that still
// resolves, otherwise its stored path; opens access there and hands back the callback that closes
// it, with a renewed bookmark when the stored one was stale.
// Thread-safe: stateless; each call opens its own access, which its caller closes.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Values.h"

namespace kestrova {

struct SecurityScopedURLResolver {
    SecurityScopedURLResolver() = delete;

    // Ends the access of the location it came with, if and only if starting that access succeeded.
    // Every holder calls it once when done; further calls, from any copy, do nothing.
    using StopAccessing = std::function<void()>;

    struct RefreshedResolution {
        std::filesystem::path url;
        // Present only when the stored bookmark was stale and a new one could be made; the caller
        // stores it with the document.
        std::optional<Bytes> refreshedBookmark;
        StopAccessing stopAccessing;
    };

    struct Resolution {
        std::filesystem::path url;
        StopAccessing stopAccessing;
    };

    // Never fails: a bookmark that does not resolve falls back to the document's filePath (made
    // absolute), and a bookmark that cannot be renewed leaves no refreshed bookmark.
    static RefreshedResolution resolveURLAndRefreshIfNeeded(const Document& document);

    // The same, without the refreshed bookmark.
    static Resolution resolveURL(const Document& document);

    // Runs body with the resolved location inside the access and closes the access afterwards,
    // also when body throws; returns body's value or passes its exception on. A refreshed
    // bookmark is dropped.
    template <typename Body>
    static std::invoke_result_t<Body&, const std::filesystem::path&>
    withSecurityScopedURL(const Document& document, Body&& body) {
        const RefreshedResolution resolved = resolveURLAndRefreshIfNeeded(document);
        const StopOnExit stop{resolved.stopAccessing};
        return std::invoke(body, std::as_const(resolved.url));
    }

    // The bookmark the import run stores in a new document's securityBookmark; none when the
    // file cannot be reached.
    static std::optional<Bytes> makeBookmark(const std::filesystem::path& url);

private:
    struct StopOnExit {
        const StopAccessing& stop;
        ~StopOnExit() { stop(); }
    };
};

} // namespace kestrova
