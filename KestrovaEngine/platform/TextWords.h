// Splitting a text into words by Unicode character classes, as the local embedding pipeline,
// the extractive answer and the model-tag test need it.
// Thread-safe: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::words {

// Pieces of the text between characters outside the alphanumeric set (Unicode letters, marks
// and numbers); empty pieces dropped, case kept.
std::vector<std::string_view> splitAlphanumeric(std::string_view text);

// Pieces of the text between characters that are neither a letter nor a number. A combining
// mark counts with the character it follows, so "é" written with a combining accent stays one
// letter; a mark that starts a piece separates.
std::vector<std::string_view> splitLettersAndNumbers(std::string_view text);

// Pieces of the text between space characters (U+0020 only), empty pieces dropped.
std::vector<std::string_view> splitAtSpaces(std::string_view text);
// Pieces of the text between any of the given bytes, empty pieces dropped.
std::vector<std::string_view> splitAtAny(std::string_view text, std::string_view separators);

} // namespace kestrova::words
