/*
 * Turns release text into three comparable numbers and back into dotted text. Parsing narrows the
 * text step by step: trim, drop one leading v, cut off the suffix, split at the dots, then convert
 * each piece with a strict decimal reader. One bad piece makes the whole result absent, so a
 * caller never receives a half-filled version. Because the suffix is dropped, "2.0.0-beta.1"
 * compares equal to "2.0.0".
 */
#include "KestrovaEngine/maintenance/SemanticVersion.h"

#include <charconv>
#include <vector>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

std::optional<std::int64_t> nonNegativeDecimal(std::string_view piece) {
    if (piece.empty()) {
        return std::nullopt;
    }
    // std::from_chars accepts a leading minus, so this digit check is what turns "-1" away.
    // Leading zeros pass: "01" gives 1.
    for (char c : piece) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // A run of digits too large for 64 bits gets this far and fails here with an out-of-range
    // error.
    if (error != std::errc() || end != piece.data() + piece.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    std::string trimmed = unicode::trim(text);
    // This view and the pieces cut from it point into `trimmed`, which must stay alive and
    // unchanged until the last piece is converted.
    std::string_view rest = trimmed;
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) {
        rest.remove_prefix(1);
    }
    // The suffix must go before the split, or the dot in "2.0.0-beta.1" would yield a fourth
    // piece. Without a suffix the search gives npos and substr keeps everything.
    rest = rest.substr(0, rest.find_first_of("-+"));
    if (rest.empty()) {
        return std::nullopt;
    }
    std::vector<std::string_view> pieces;
    // Empty pieces are kept, so "1..2" yields "1", "" and "2" and then fails in
    // nonNegativeDecimal.
    for (std::size_t start = 0;;) {
        std::size_t dot = rest.find('.', start);
        pieces.push_back(rest.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (pieces.size() < 2 || pieces.size() > 3) {
        return std::nullopt;
    }
    SemanticVersion version;
    // The pointers follow the order of the pieces. With two pieces patch keeps its initial 0, so
    // "1.4" becomes 1.4.0.
    std::int64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto value = nonNegativeDecimal(pieces[i]);
        if (!value) {
            return std::nullopt;
        }
        *fields[i] = *value;
    }
    return version;
}

std::string SemanticVersion::description() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

} // namespace kestrova
