// The answer the stand-in model servers stream: contract prose of a given length, a citation
// after every second sentence, cut into pieces of about 12 characters so it arrives word group
// by word group, as a local model's answer does.
// Thread rules: stateless.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kestrova::bench {

// Prose of about `length` characters; with `cites`, "[n]" after every second sentence.
std::string answerProse(std::size_t length, bool cites);
// The text in pieces of about 12 characters, in order.
std::vector<std::string> answerPieces(const std::string& text);
// A streamed answer's content pieces: with `reasoningChars`, reasoning prose inside
// "<think>" and "</think>" first, then an answer of `answerChars` with citations.
std::vector<std::string> answerContent(std::size_t reasoningChars, std::size_t answerChars);

} // namespace kestrova::bench
