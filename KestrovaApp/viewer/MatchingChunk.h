// Which indexed section of a document a citation points at, for the sections viewer's
// highlight and scroll: by the cited text when there is enough of it, else by the anchor.
// Thread rules: a pure function, callable from any thread.
#pragma once

#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/model/SemanticAnchor.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The id of the cited chunk, chunks taken in their list order. Without a target: none. A
// snippet of 12 or more user-perceived characters after trimming first picks the chunk that
// begins with it (of the target anchor, then any), since a snippet is the opening of its chunk
// and overlapping neighbours hold it too; else it is searched by its first 40 characters, letter
// case and accent composition ignored: first among the chunks of the target anchor, then among all;
// otherwise (or when no chunk holds it) the first chunk of the target anchor, else none.
std::optional<std::string> matchingChunkId(const std::vector<kestrova::DocumentChunk>& chunks,
                                           const std::optional<kestrova::SemanticAnchor>& target,
                                           const std::optional<std::string>& snippet);

} // namespace vantorel
