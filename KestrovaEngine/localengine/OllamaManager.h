// The manager of one local Ollama server: the models offered for installation and the
// separation of chat from embedding models (static, pure), finding, starting and stopping the
// server, its native API (version, installed models, pull with progress), and installing the
// engine from its release archive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/localengine/OllamaModelOption.h"

namespace kestrova {

class OllamaManager final {
public:
    // The five models offered, in picker order. Built once; read-only; any thread.
    static const std::vector<OllamaModelOption>& standardModels();
    // The 4B model below 12 GB, the 8B model up to 20 GB, the 14B model above.
    static OllamaModelOption recommendedModel(double ramGB);
    // Whether an installed tag names an embedding model (by the words and prefixes of the
    // base name before the first colon).
    static bool isEmbeddingModelTag(std::string_view tag);
    // The tags that are not embedding models, in order, duplicates kept.
    static std::vector<std::string> filterChatModels(const std::vector<std::string>& tags);
};

} // namespace kestrova
