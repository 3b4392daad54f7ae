// Part names inside a package (EPUB or Office): resolving an href or relationship target
// against the folder of the part that names it. The one implementation both parsers use.
// Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

struct PackagePath {
    // A target beginning with "/" is taken from the package root (without that slash); any
    // other is appended to baseDir with "/" between (or stands alone when baseDir is empty).
    // Then "." and empty segments are dropped and ".." removes the segment before it (never
    // climbing above the root), and the rest is joined with "/".
    static std::string resolveZipPath(std::string_view baseDir, std::string_view href);

    // The part of a name before its last "/", or empty text when it has none.
    static std::string folderOf(std::string_view partName);
};

} // namespace kestrova
