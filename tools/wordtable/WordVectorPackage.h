// The word vectors the word table is built from, as the npm package ships them: one JSON object
// with the word list in order of frequency and a vector for every word.
// Thread rules: a plain value; reading it is a pure function.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::wordtable {

struct WordVectorPackage {
    std::size_t dimension = 0;
    // The package's whole word list in its own order, most frequent first.
    std::vector<std::string> words;
    // vectors[i] belongs to words[i]: `dimension` entries, or empty for a word that was not
    // wanted when the package was read.
    std::vector<std::vector<double>> vectors;
};

// Reads the package's JSON text: "dimensions", "words" and "vectors" (word -> the vector's
// entries, then its length and its position in "words"). Only the vectors of words for which
// `wanted` answers true are kept, which saves most of the memory. Throws std::runtime_error
// when the text is not such an object or the two lists disagree.
WordVectorPackage readWordVectorPackage(std::string_view json,
                                        const std::function<bool(std::string_view)>& wanted);

} // namespace kestrova::wordtable
