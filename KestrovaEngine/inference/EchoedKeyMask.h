// Masks an API key that a server echoed in a text it sent, in whatever way the server escaped
// it: as sent, with JSON string escapes (one character or all of them as "\uXXXX", "\/", a
// JSON text quoted inside another) or percent-encoded. The key is looked for in what the text
// says once decoded, and the stretch of the text as written that spells it is replaced.
// Thread rules: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// `text` with every stretch that decodes to `key` replaced by `mask`; unchanged for an empty key.
std::string maskEchoedKey(std::string text, std::string_view key, std::string_view mask);

} // namespace kestrova
