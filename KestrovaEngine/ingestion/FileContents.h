// The whole contents of a text file, read into a string of exactly its size: reading through a
// growing buffer would hold up to twice a large file's size while it grows.
// Stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {

struct FileContents {
    // The file's bytes; none when it cannot be opened or read (a folder among them).
    static std::optional<std::string> read(const std::filesystem::path& file);
};

} // namespace kestrova
