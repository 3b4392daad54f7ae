/*
 * Decides from the spelling of a host alone whether it is loopback: brackets are stripped and
 * letters lowered, then the name, IPv4 and IPv6 readings are tried in that order.
 */
#include "KestrovaEngine/inference/EndpointPolicy.h"

#include <array>

#include <arpa/inet.h>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::EndpointPolicy {

bool isLoopbackHost(std::string_view host) {
    while (!host.empty() && (host.front() == '[' || host.front() == ']')) {
        host.remove_prefix(1);
    }
    while (!host.empty() && (host.back() == '[' || host.back() == ']')) {
        host.remove_suffix(1);
    }
    std::string lowered = unicode::lowercased(host);
    if (lowered == "localhost") {
        return true;
    }
    std::array<unsigned char, 4> v4{};
    if (inet_pton(AF_INET, lowered.c_str(), v4.data()) == 1) {
        return v4[0] == 127;
    }
    std::array<unsigned char, 16> v6{};
    if (inet_pton(AF_INET6, lowered.c_str(), v6.data()) == 1) {
        for (std::size_t i = 0; i < 15; ++i) {
            if (v6[i] != 0) {
                return false;
            }
        }
        return v6[15] == 1;
    }
    return false;
}

} // namespace kestrova::EndpointPolicy
