// Replacing a file's contents so that a crash or power loss leaves either the old file or the
// new one, never a torn mix: a temporary file beside it, fsync, rename, fsync of the folder.
// Thread rules: safe from any thread; two writers of the same path must be ordered by the caller.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrova {

// Writes `contents` to `path` atomically, creating missing parent folders (mode 0700). The file
// gets the permission bits `mode` (owner read and write by default). Throws std::system_error
// on failure; the old file is then untouched and no temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);

} // namespace kestrova
