// A web address parsed by our own strict rules, reporting scheme and host exactly as written.
// The endpoint policy decides on these parts, and the HTTP layer connects to exactly the host
// reported here, so no other parser's reading of the text (one that rewrites "127.1" to
// "127.0.0.1" or lower-cases the host) can ever stand between the check and the connection.
//
// Thread rules: an immutable value; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

class WebAddress {
public:
    // Parses an absolute address or a relative reference. Absent for text that is not a
    // well-formed address: empty text, white space, control or non-ASCII characters, characters
    // never allowed in an address, a broken percent escape, user information before the host
    // (credentials do not belong in a stored address), a host outside letters, digits, "-", ".",
    // "_" and "~", a bracketed host that is not an IPv6 literal, or a port above 65535.
    static std::optional<WebAddress> parse(std::string_view text);

    // The text as given (or as built by appendingPathComponent()).
    const std::string& absoluteString() const { return m_text; }
    // The scheme as written, letter case kept; absent for a relative reference.
    const std::optional<std::string>& scheme() const { return m_scheme; }
    // The host as written, letter case kept, an IPv6 literal with its brackets; absent when the
    // address has no authority part, empty when the authority part holds no host.
    const std::optional<std::string>& host() const { return m_host; }
    // The port when one is written.
    std::optional<int> port() const { return m_port; }
    // The port written, or the scheme's usual one (80 for http, 443 for https); absent for any
    // other scheme without a port.
    std::optional<int> effectivePort() const;
    // The path, possibly empty; percent escapes kept.
    const std::string& path() const { return m_path; }
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }

    // The address with one path component appended: a "/" is put between the path and the
    // component unless the path already ends with one. Query and fragment are kept.
    WebAddress appendingPathComponent(std::string_view component) const;
    // The last non-empty segment of the path, or the empty text.
    std::string lastPathComponent() const;
    // The address with the last path segment removed (the path keeps its trailing "/").
    WebAddress deletingLastPathComponent() const;

    // Scheme and host with ASCII letters lower-cased; the empty text when absent.
    std::string lowercasedScheme() const;
    std::string lowercasedHost() const;
    // The host without the brackets of an IPv6 literal.
    std::string hostWithoutBrackets() const;
    // The address as sent on the wire: scheme lower-cased, no fragment.
    std::string requestText() const;

    bool operator==(const WebAddress& other) const { return m_text == other.m_text; }

private:
    WebAddress() = default;
    void rebuildText();

    std::string m_text;
    std::optional<std::string> m_scheme;
    std::optional<std::string> m_authority; // text between "//" and the path
    std::optional<std::string> m_host;
    std::optional<int> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

} // namespace kestrova
