/*
 * Turns references between package parts into plain part names by text alone, without looking in
 * the archive.
 */
#include "KestrovaEngine/ingestion/PackagePath.h"

#include <vector>

namespace kestrova {

std::string PackagePath::resolveZipPath(std::string_view baseDir, std::string_view href) {
    std::string path;
    if (!href.empty() && href.front() == '/') {
        path = href.substr(1);
    } else if (!baseDir.empty()) {
        path = std::string(baseDir) + "/" + std::string(href);
    } else {
        path = href;
    }
    std::vector<std::string_view> pieces;
    // The pieces are views into path, so path must stay unchanged until the result is joined.
    std::string_view rest(path);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view piece = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (piece.empty() || piece == ".") {
            continue;
        }
        // For example, "a/b" with "../c.xml" keeps a, drops b and gives "a/c.xml"; a ".." with
        // nothing left to remove is ignored.
        if (piece == "..") {
            if (!pieces.empty()) {
                pieces.pop_back();
            }
            continue;
        }
        pieces.push_back(piece);
    }
    std::string result;
    for (std::string_view piece : pieces) {
        if (!result.empty()) {
            result += '/';
        }
        result += piece;
    }
    return result;
}

std::string PackagePath::folderOf(std::string_view partName) {
    // "a/b.xml" gives "a", ready to serve as baseDir above.
    std::size_t slash = partName.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(partName.substr(0, slash));
}

} // namespace kestrova
