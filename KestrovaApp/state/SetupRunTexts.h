// The texts a local engine setup run shows in the setup state: its step texts and its failure
// texts. Pure.
#pragma once

#include <cstdint>
#include <string>

#include "KestrovaEngine/localengine/OllamaModelOption.h"
#include "KestrovaEngine/localengine/QuantizationTier.h"

namespace vantorel::SetupRunTexts {

inline constexpr const char* checkingServer = "Checking Ollama server...";
inline constexpr const char* startingServer = "Starting background Ollama service...";
inline constexpr const char* canceled = "Setup canceled.";
inline constexpr const char* allowButtonTitle = "Temporarily Allow Setup Downloads";

// The refusal of the engine download under Strict Local Mode.
std::string strictLocalBlocksEngineDownload();
// The refusal of the model pull under Strict Local Mode.
std::string strictLocalBlocksPull(const std::string& tag);
// The install step, with the archive's expected size in bytes.
std::string downloadingEngine(std::int64_t archiveBytes);
// "Pulling <name> (<precision>)...".
std::string pulling(const kestrova::OllamaModelOption& model, kestrova::QuantizationTier tier);
// The server did not answer in time: names its address and the engine log to look in.
std::string couldNotConnect(const std::string& baseAddress, const std::string& logFile);
// The pull ended without the server listing the model afterwards.
std::string modelMissingAfterPull(const std::string& tag);

inline std::string downloadFailed(const std::string& description) {
    return "Failed to download Ollama: " + description;
}
inline std::string launchFailed(const std::string& description) {
    return "Failed to launch Ollama: " + description;
}
inline std::string pullFailed(const std::string& description) {
    return "Download failed: " + description;
}

} // namespace vantorel::SetupRunTexts
