// Decoding the bytes of a text file: strict UTF-8, ISO Latin-1, or a charset that ICU detects.
// Thread-safe: every function may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::encoding {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF); the same test as unicode::isValidUtf8, named here beside the decoders.
bool isValidUtf8(std::string_view bytes);

// The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD, as a reader told that a
// text is UTF-8 shows it.
std::string replacingInvalidUtf8(std::string_view bytes);

// Removes a leading UTF-8 byte-order mark: it names the encoding and is not part of the text.
void dropByteOrderMark(std::string& utf8);

// Every byte one character (U+0000 to U+00FF), as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// The bytes in a charset ICU detects (byte-order marks first, then its statistical detectors)
// converted to UTF-8; none when nothing is detected or the conversion fails.
std::optional<std::string> decodeDetected(std::string_view bytes);

// The bytes in the named charset (an ICU converter name or alias such as "windows-1252")
// converted to UTF-8; none when ICU has no such converter or the bytes do not convert. In
// UTF-16 and UTF-32 a code unit that is no character (a lone surrogate) becomes U+FFFD.
std::optional<std::string> decodeAs(std::string_view bytes, const char* charset);

} // namespace kestrova::encoding
