// Compact views of parser output for assertions: each chunk as its anchor's badge and text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova::test {

// (badge title, text) of every chunk in order: ("§ Terms", "..."), ("p. 2", "..."), ...
std::vector<std::pair<std::string, std::string>>
badgesAndTexts(const std::vector<DocumentChunk>& chunks);

// Checks that indices run 0, 1, 2 ... and ids are documentId + "_chunk_" + index; the first
// mismatch as text, or empty when all is well.
std::string indexProblems(const std::vector<DocumentChunk>& chunks, const std::string& documentId);

} // namespace kestrova::test
