// The on-device embedding path: the platform's sentence embedding, else its word embedding,
// else the hashed embedding, for the text's dominant language (English when none is
// recognised or the language has no embedding). It never fails and needs no server.
// Thread-safe: the services are shared read-only; nothing is cached between calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "KestrovaEngine/platform/NaturalLanguage.h"

namespace kestrova::embedding {

// The vector of `dimension` entries for a non-empty trimmed text, of unit length unless its
// norm is tiny.
std::vector<float> localEmbedding(std::string_view trimmed, std::int64_t dimension,
                                  const NaturalLanguageServices& services);

} // namespace kestrova::embedding
