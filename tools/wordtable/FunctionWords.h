// The fixed list of English function words that the word table leaves out: they carry little of
// a passage's meaning but are frequent enough to pull every sum towards the same direction.
#pragma once

#include <string_view>

namespace kestrova::wordtable {

// True for an article, pronoun, preposition, conjunction or auxiliary (lower case, as the
// package spells its words), and for "ll" and "ve", the auxiliaries that "we'll" and "I've"
// leave once a text is split at its apostrophes. ("re" stays a word: the vectors learnt it as
// "regarding", as in "in re".)
bool isFunctionWord(std::string_view word);

} // namespace kestrova::wordtable
