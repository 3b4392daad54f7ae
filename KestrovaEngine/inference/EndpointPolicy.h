// The decision rule behind both runners' endpoint checks: which hosts count as this machine's
// loopback interface while Strict Local Mode is on. The runners raise their own errors.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrova::EndpointPolicy {

// True for "localhost" (any letter case), an IPv4 literal in full dotted-quad form inside
// 127.0.0.0/8, and the IPv6 literal ::1 (brackets allowed). No name is looked up, and short or
// hexadecimal IPv4 forms ("127.1", "0x7f.0.0.1") and IPv4-mapped IPv6 forms are not loopback.
bool isLoopbackHost(std::string_view host);

} // namespace kestrova::EndpointPolicy
