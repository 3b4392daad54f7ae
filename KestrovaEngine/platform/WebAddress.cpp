/*
 * Splits an address into its parts with one strict pass and derives other addresses and texts from
 * those parts. Parsing first checks the characters and escapes of the whole text, then cuts the
 * scheme from the front, the fragment and query from the back, and the authority from what is
 * left; the remainder is the path. Methods that return a changed address edit the path of a copy
 * and then rebuild its full text, because equality and the absolute string read that text, not the
 * parts.
 */
#include "KestrovaEngine/platform/WebAddress.h"

#include <arpa/inet.h>

namespace kestrova {
namespace {

bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Printable ASCII that may appear somewhere in an address; "[" and "]" only around a host.
bool isAddressCharacter(char c) {
    // Bytes of non-ASCII text fail here whether char is signed (negative, so below 0x20) or
    // unsigned (above 0x7F).
    if (c <= 0x20 || c >= 0x7F) {
        return false;
    }
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

bool hasValidEscapes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both hex digits must lie inside the text: "a%20" passes with i = 1 and size 4, while
            // "a%2" fails because i + 2 equals the size.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
                return false;
            }
            i += 2;
        }
    }
    return true;
}

// "%" is not in this set, so a host with percent escapes is refused even though the escapes
// themselves are well formed.
bool isHostNameCharacter(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string lowercasedASCII(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!isAddressCharacter(c)) {
            return std::nullopt;
        }
    }
    if (!hasValidEscapes(text)) {
        return std::nullopt;
    }

    // The text is stored untouched, while `rest` shrinks as each part is cut off.
    WebAddress address;
    address.m_text = std::string(text);
    std::string_view rest = text;

    // Scheme: a letter, then letters, digits, "+", "-", "." up to the first ":".
    if (isAlpha(rest.front())) {
        // Nothing is consumed unless the run ends at a ":", so "a/b" stays a relative path.
        // "localhost:8080" does match, giving the scheme "localhost" and the path "8080".
        std::size_t i = 1;
        while (i < rest.size() && (isAlpha(rest[i]) || isDigit(rest[i]) || rest[i] == '+' ||
                                   rest[i] == '-' || rest[i] == '.')) {
            ++i;
        }
        if (i < rest.size() && rest[i] == ':') {
            address.m_scheme = std::string(rest.substr(0, i));
            rest.remove_prefix(i + 1);
        }
    }

    // The fragment goes before the query, since a "?" after the "#" belongs to the fragment:
    // "/a#b?c" has no query and the fragment "b?c".
    std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos) {
            return std::nullopt;
        }
        address.m_fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        address.m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (authority.find('@') != std::string_view::npos) {
            return std::nullopt;
        }
        address.m_authority = std::string(authority);
        std::string_view host;
        std::string_view portText;
        bool hasPort = false;
        // A bracketed host is handled apart because its own colons would otherwise be read as the
        // start of a port.
        if (!authority.empty() && authority.front() == '[') {
            std::size_t close = authority.find(']');
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            host = authority.substr(0, close + 1);
            // inet_pton needs a zero-terminated string, which a view into the text does not give.
            std::string literal(authority.substr(1, close - 1));
            unsigned char binary[16];
            if (inet_pton(AF_INET6, literal.c_str(), binary) != 1) {
                return std::nullopt;
            }
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') {
                    return std::nullopt;
                }
                hasPort = true;
                portText = after.substr(1);
            }
        } else {
            std::size_t colon = authority.find(':');
            host = authority.substr(0, colon);
            if (colon != std::string_view::npos) {
                hasPort = true;
                portText = authority.substr(colon + 1);
            }
            for (char c : host) {
                if (!isHostNameCharacter(c)) {
                    return std::nullopt;
                }
            }
        }
        if (hasPort && !portText.empty()) {
            // Five digits keep the sum at 99999 or less, so the int cannot overflow before the
            // range check. A bare "h:" skips this block and leaves the port absent.
            if (portText.size() > 5) {
                return std::nullopt;
            }
            int port = 0;
            for (char c : portText) {
                if (!isDigit(c)) {
                    return std::nullopt;
                }
                port = port * 10 + (c - '0');
            }
            if (port > 65535) {
                return std::nullopt;
            }
            address.m_port = port;
        }
        address.m_host = std::string(host);
    }

    // Brackets belong only around an IPv6 host.
    auto hasBracket = [](std::string_view part) {
        return part.find_first_of("[]") != std::string_view::npos;
    };
    // By now `rest` is only the path. The host was checked above, but these parts have passed only
    // the general character test, which lets brackets through; "/a[1]" is refused here.
    if (hasBracket(rest) || (address.m_query && hasBracket(*address.m_query)) ||
        (address.m_fragment && hasBracket(*address.m_fragment))) {
        return std::nullopt;
    }
    address.m_path = std::string(rest);
    return address;
}

std::optional<int> WebAddress::effectivePort() const {
    if (m_port) {
        return m_port;
    }
    if (!m_scheme) {
        return std::nullopt;
    }
    std::string scheme = lowercasedScheme();
    if (scheme == "http") {
        return 80;
    }
    if (scheme == "https") {
        return 443;
    }
    return std::nullopt;
}

// Must run after a part changes, or the stored text goes stale. It uses the authority rather than
// host and port, so spellings such as "h:" or "h:0080" survive, and a present but empty query
// keeps its "?".
void WebAddress::rebuildText() {
    std::string text;
    if (m_scheme) {
        text += *m_scheme + ":";
    }
    if (m_authority) {
        text += "//" + *m_authority;
    }
    text += m_path;
    if (m_query) {
        text += "?" + *m_query;
    }
    if (m_fragment) {
        text += "#" + *m_fragment;
    }
    m_text = std::move(text);
}

WebAddress WebAddress::appendingPathComponent(std::string_view component) const {
    WebAddress result = *this;
    if (result.m_path.empty() || result.m_path.back() != '/') {
        result.m_path += '/';
    }
    result.m_path += component;
    result.rebuildText();
    return result;
}

std::string WebAddress::lastPathComponent() const {
    std::string_view path = m_path;
    // Trailing slashes are dropped first, so "/a/b//" answers "b" and "/" answers the empty text.
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

WebAddress WebAddress::deletingLastPathComponent() const {
    WebAddress result = *this;
    std::string_view path = m_path;
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    // The cut keeps the slash it finds: "/a/b/" becomes "/a/" and "/a" becomes "/". With no slash
    // left, as for "a" or "/", the path becomes empty.
    std::size_t slash = path.rfind('/');
    result.m_path =
        slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    result.rebuildText();
    return result;
}

std::string WebAddress::lowercasedScheme() const {
    return lowercasedASCII(m_scheme.value_or(""));
}

std::string WebAddress::lowercasedHost() const {
    return lowercasedASCII(m_host.value_or(""));
}

std::string WebAddress::hostWithoutBrackets() const {
    if (!m_host) {
        return {};
    }
    std::string_view host = *m_host;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return std::string(host);
}

// Built from the parts because the stored text keeps the scheme's letter case. The authority goes
// in as written, so the host's case and an explicit port stay.
std::string WebAddress::requestText() const {
    std::string text;
    if (m_scheme) {
        text += lowercasedASCII(*m_scheme) + ":";
    }
    if (m_authority) {
        text += "//" + *m_authority;
    }
    text += m_path;
    if (m_query) {
        text += "?" + *m_query;
    }
    return text;
}

} // namespace kestrova
