// Turns the package's word vectors into the engine's word table: frequency-weighted unit vectors
// of the most frequent content words, with their common direction removed, stored as int8 rows.
// Thread rules: pure functions of their arguments.
#pragma once

#include "tools/wordtable/WordVectorPackage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::wordtable {

struct WordTableRecipe {
    // How many words the table keeps, most frequent first.
    std::size_t rowCount = 50'000;
    // The weight a / (a + p(w)) damps the most frequent words.
    double weightParameter = 0.001;
};

// True for a word the table may hold: lower case, only letters, marks and numbers, and not a
// function word. Only these words' vectors need reading from the package.
bool isCandidateWord(std::string_view word);

// The table's rows before they are stored, in the order of the package's word list.
struct WeightedRows {
    std::size_t dimension = 0;
    std::vector<std::string> words;
    std::vector<double> frequencies; // p(w), the Zipf estimate from the word's rank
    std::vector<double> values;      // words.size() x dimension, row after row
};

// Steps 1 to 4: ranks and frequencies over the whole list, the candidate words, unit length
// times a / (a + p(w)), the `rowCount` of smallest rank. Throws std::runtime_error when a kept
// vector has no length.
WeightedRows weightRows(const WordVectorPackage& package, const WordTableRecipe& recipe);

// The top eigenvector (unit length) of the sum of p(w) v vT over the rows: their common
// direction, uncentred. Sign as the eigen-solver leaves it.
std::vector<double> commonDirection(const WeightedRows& rows);

// Step 5: subtracts (v . u) u from every row.
void removeDirection(WeightedRows& rows, const std::vector<double>& direction);

// Step 6: the table file in the layout the engine's WordTable reads (see its header).
std::vector<std::uint8_t> encodeWordTable(const WeightedRows& rows);

// All of the above.
std::vector<std::uint8_t> buildWordTable(const WordVectorPackage& package,
                                         const WordTableRecipe& recipe);

// Reads the package file at `path` and builds the table; when `expectedSha256` is not empty the
// file's SHA-256 (lower-case hexadecimal) must equal it. Throws std::runtime_error.
std::vector<std::uint8_t> buildWordTableFromFile(const std::string& path,
                                                 std::string_view expectedSha256,
                                                 const WordTableRecipe& recipe);

} // namespace kestrova::wordtable
