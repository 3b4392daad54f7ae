// OllamaManager: the pure checks of an engine download: the manifest lookup and the file digest.
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "KestrovaEngine/localengine/OllamaDownloadVerificationError.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/localengine/ReleaseAddressRules.h"
#include "KestrovaEngine/platform/Sha256.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// Lines split at every line-break character: LF, CR, VT, FF, NEL, LS and PS.
std::vector<std::string_view> manifestLines(std::string_view text) {
    // The views point into `text`, so they are valid only while the manifest text lives.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    auto cut = [&](std::size_t end, std::size_t width) {
        // Empty pieces are dropped, so CR LF needs no case of its own: the CR ends the line and
        // the LF then finds end == start. For "a\r\nb" the result is "a" and "b".
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + width;
        // The scan index moves with the start, or the later bytes of a two- or three-byte break
        // would be scanned again as text.
        i = start;
    };
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            cut(i, 1);
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x85) {
            cut(i, 2);
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            cut(i, 3);
        } else {
            ++i;
        }
    }
    // The last line may have no line break after it.
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

} // namespace

std::optional<std::string> OllamaManager::parseSHA256Digest(std::string_view manifest,
                                                            std::string_view filename) {
    std::string target = release::lastPathComponent(filename);
    // Without a usable file name there is nothing to look for, and an empty target could equal the
    // last component of a malformed line.
    if (target.empty() || target == "/") {
        return std::nullopt;
    }
    for (std::string_view raw : manifestLines(manifest)) {
        std::string line = unicode::trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::size_t separator = line.find_first_of(" \t");
        if (separator == std::string::npos) {
            continue;
        }
        // Lowering the case first lets the caller compare the result directly with the lower-case
        // output of sha256Hex().
        std::string candidate = unicode::lowercased(line.substr(0, separator));
        if (!release::isValidSHA256Hex(candidate)) {
            continue;
        }
        // The line holds no line break any more, so this trims white space alone.
        std::string listed = unicode::trim(std::string_view(line).substr(separator + 1));
        // In sha256sum's format an asterisk before the name marks binary mode and is not part of
        // the name.
        if (!listed.empty() && listed.front() == '*') {
            listed.erase(0, 1);
        }
        // A listed path also matches by its last component, so "dist/a.tgz" serves "a.tgz". The
        // first match with a valid digest wins; later duplicates are not read.
        if (listed == filename || release::lastPathComponent(listed) == target) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string OllamaManager::sha256Hex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw OllamaDownloadVerificationError::unreadableArchive(file.string());
    }
    Sha256 hasher;
    std::vector<char> buffer(1 << 20);
    while (true) {
        // The last read usually comes up short and sets both the end and fail bits. So the bytes
        // got are hashed first, the end is tested next, and only a failure without the end counts
        // as a read error.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize got = in.gcount();
        if (got > 0) {
            hasher.update(buffer.data(), static_cast<std::size_t>(got));
        }
        if (in.eof()) {
            break;
        }
        if (!in) {
            throw std::system_error(errno ? errno : EIO, std::generic_category(),
                                    "Reading " + file.string() + " failed");
        }
    }
    return Sha256::hex(hasher.finish());
}

} // namespace kestrova
