#include "KestrovaEngine/platform/SecurityScope.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <system_error>

namespace kestrova {

namespace {

constexpr std::array<std::uint8_t, 4> magic{'V', 'T', 'B', 'K'};
constexpr std::uint8_t currentVersion = 1;
constexpr std::size_t headerSize = magic.size() + 1 + 8 + 8;

std::atomic<std::int64_t> openAccesses{0};

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

void appendLittleEndian(Bytes& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint64_t readLittleEndian(const Bytes& in, std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(in[offset + static_cast<std::size_t>(i)]) << (8 * i);
    }
    return value;
}

} // namespace

std::optional<Bytes> SecurityScope::makeBookmark(const std::filesystem::path& url) {
    if (url.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(url, error);
    if (error) {
        return std::nullopt;
    }
    const std::string& path = absolute.native();
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto identity = identityOf(absolute);
    if (!identity) {
        return std::nullopt;
    }
    Bytes bookmark(magic.begin(), magic.end());
    bookmark.push_back(currentVersion);
    appendLittleEndian(bookmark, identity->device);
    appendLittleEndian(bookmark, identity->inode);
    bookmark.insert(bookmark.end(), path.begin(), path.end());
    return bookmark;
}

std::optional<SecurityScope::ResolvedBookmark>
SecurityScope::resolveBookmark(const Bytes& bookmark) {
    if (bookmark.size() <= headerSize ||
        !std::equal(magic.begin(), magic.end(), bookmark.begin()) ||
        bookmark[magic.size()] != currentVersion) {
        return std::nullopt;
    }
    const FileIdentity recorded{readLittleEndian(bookmark, magic.size() + 1),
                                readLittleEndian(bookmark, magic.size() + 9)};
    const std::string path(bookmark.begin() + static_cast<std::ptrdiff_t>(headerSize),
                           bookmark.end());
    if (path.front() != '/' || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto current = identityOf(path);
    if (!current) {
        return std::nullopt;
    }
    return ResolvedBookmark{path, *current != recorded};
}

bool SecurityScope::startAccessing(const std::filesystem::path& url) {
    if (url.empty()) {
        return false;
    }
    openAccesses.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void SecurityScope::stopAccessing(const std::filesystem::path& /*url*/) {
    openAccesses.fetch_sub(1, std::memory_order_relaxed);
}

std::int64_t SecurityScope::openAccessCount() {
    return openAccesses.load(std::memory_order_relaxed);
}

} // namespace kestrova
