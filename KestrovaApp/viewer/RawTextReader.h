// The raw text of a document without indexed sections, for the sections viewer: at most a cap
// of bytes (a huge log would stall the view and fill memory), cut on a character boundary, and
// only when the bytes are UTF-8.
// Thread rules: a pure function over one file read; any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vantorel {

struct RawText {
    std::string text; // UTF-8; empty for a file that cannot be read or is not UTF-8
    bool truncated = false;
};

inline constexpr std::size_t rawTextByteCap = 8u * 1024u * 1024u;

RawText readRawText(const std::filesystem::path& file, std::size_t byteCap = rawTextByteCap);

} // namespace vantorel
