// The word table's bytes as the build made them from the word vector package (the converter in
// tools/wordtable/), linked into every engine. Read by WordTable.
#pragma once

#include <span>

namespace kestrova {

// The table file, unchanged; valid for the whole life of the process.
std::span<const unsigned char> embeddedWordTable();

} // namespace kestrova
