// The shapes of secrets that a log line or a setting may carry, in one table: keys of the
// well-known services by their prefixes, JSON web tokens, private-key blocks, credentials after
// an authorisation scheme, values written after a name that says key, token, secret, password,
// auth or credential (in any quoting), home-folder user names and IP addresses. The diagnostics
// report removes them from everything it shows that it did not write itself.
// Thread rules: the table is compiled once per process (thread-safe) and shared read-only.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {
class Regex;
}

namespace kestrova::SecretShapes {

// When a shape is removed from a log: before the personal-data masking those whose form the
// masking could break up (a key it would cut into a placeholder and a rest), after it the
// others, whose replacement must not take the place of the masking's numbered placeholders.
enum class Phase { beforeMasking, afterMasking };

// The text with every shape of the phase replaced, the rows in table order.
std::u16string redact(std::u16string_view text, Phase phase);
// Every match of `pattern` replaced by `replacement`, in which "$1" to "$9" stand for the
// match's groups (an absent group for nothing).
std::u16string replaceMatches(const Regex& pattern, const std::u16string& replacement,
                              std::u16string_view text);
// Both phases in order, for a text that is not masked (a setting's value).
std::string redactAll(std::string_view text);

} // namespace kestrova::SecretShapes
