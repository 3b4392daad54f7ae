// The address and digest rules of an engine download: HTTPS with a host on every hop, which
// hosts belong to the release host, and what a SHA-256 digest looks like.
// Thread-safe: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "KestrovaEngine/platform/WebAddress.h"

namespace kestrova::release {

// The scheme, lower-cased, is exactly "https" and the host is present and not empty.
bool isValidHTTPSURL(const WebAddress& url);
// The host, lower-cased, is the release host or ends with "." and the release host.
bool isReleaseHost(const WebAddress& url, std::string_view releaseHost);
// Exactly 64 characters 0-9 and a-f (callers lower-case first).
bool isValidSHA256Hex(std::string_view text);
// The last component of a slash-separated path, trailing slashes ignored; "/" for a path of
// slashes only; empty for the empty text.
std::string lastPathComponent(std::string_view path);

} // namespace kestrova::release
