// The fixed catalogue of five instruction-tuned GGUF models, each rated for an amount of
// memory. The download locations are a setting (the base address the file names are appended
// to); nothing in the engine downloads them.
// Thread rules: the catalogue is built once and read-only; setDownloadBaseURL() is guarded by
// a mutex and may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/HardwareDetector.h"
#include "KestrovaEngine/inference/LocalModelInfo.h"

namespace kestrova::ModelCatalog {

// The address the models' file names are appended to (default: a Hugging Face folder).
std::string downloadBaseURL();
void setDownloadBaseURL(std::string base);

// Every model, in catalogue order, rated for `ramGB`; none is left out.
std::vector<LocalModelInfo> availableModels(double ramGB);
std::vector<LocalModelInfo> availableModels(const HardwareDetector& hardware);
// The first model whose id equals `id` exactly, rated for `ramGB`.
std::optional<LocalModelInfo> model(const std::string& id, double ramGB);

} // namespace kestrova::ModelCatalog
