/*
 * Decides on text alone whether an address or digest has the required form; nothing here contacts
 * a host.
 */
#include "KestrovaEngine/localengine/ReleaseAddressRules.h"

#include <algorithm>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::release {

bool isValidHTTPSURL(const WebAddress& url) {
    return url.scheme() && unicode::lowercased(*url.scheme()) == "https" && url.host() &&
           !url.host()->empty();
}

bool isReleaseHost(const WebAddress& url, std::string_view releaseHost) {
    if (!url.host()) {
        return false;
    }
    std::string host = unicode::lowercased(*url.host());
    std::string expected = unicode::lowercased(releaseHost);
    if (host.empty() || expected.empty()) {
        return false;
    }
    // The added dot keeps the match on a label boundary: for "github.com", "objects.github.com"
    // passes and "notgithub.com" does not.
    return host == expected || host.ends_with("." + expected);
}

bool isValidSHA256Hex(std::string_view text) {
    // Upper-case digits fail, so a digest must be lower-cased before it gets here.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string lastPathComponent(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) {
        return "/";
    }
    // For "/a/b//" the last non-slash is at index 3, which leaves "/a/b" and returns "b".
    std::string_view trimmed = path.substr(0, end + 1);
    std::size_t slash = trimmed.rfind('/');
    return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

} // namespace kestrova::release
