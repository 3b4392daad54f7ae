// Stand-in for the platform's security-scoped bookmarks and access. There is no sandbox here:
// a bookmark records a file's absolute path and identity, and access needs no grant, though
// opened accesses are counted so that their open/close pairing can be checked.
// Thread-safe: every function may be called from any thread.
//
// Bookmark data (version 1), 21 bytes of header then the path:
//   "VTBK" | version 0x01 | device (8 bytes, little-endian) | inode (8 bytes, little-endian) |
//   the absolute path's bytes (no terminating NUL)
// A bookmark resolves while a file exists at its path; it is stale when that file is no longer
// the one bookmarked (another device or inode: the file was replaced, as editors do when they
// save through a new file renamed over the old one). A moved or deleted file, and damaged data,
// do not resolve.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "KestrovaEngine/platform/Bytes.h"

namespace kestrova {

struct SecurityScope {
    SecurityScope() = delete;

    struct ResolvedBookmark {
        std::filesystem::path url; // absolute
        bool isStale = false;
    };

    // Bookmark data for the file or folder at url (made absolute against the working folder);
    // none when nothing can be reached there.
    static std::optional<Bytes> makeBookmark(const std::filesystem::path& url);

    // The location the bookmark names; none when the data is damaged or nothing is at its path.
    static std::optional<ResolvedBookmark> resolveBookmark(const Bytes& bookmark);

    // Opens access to url. Reports false, opening nothing, for an empty location.
    static bool startAccessing(const std::filesystem::path& url);
    // Closes one access opened by startAccessing.
    static void stopAccessing(const std::filesystem::path& url);

    // Accesses opened and not yet closed in this process.
    static std::int64_t openAccessCount();
};

} // namespace kestrova
