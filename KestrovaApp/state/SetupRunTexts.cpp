/*
 * Builds the setup texts that need a value put in: a tag, a size, a model's name, an address or a
 * log path. Each function joins its arguments into a sentence as they come, without checks or
 * state. Both Strict Local refusals take the button's title from one constant, so a change of that
 * title reaches both.
 */
#include "KestrovaApp/state/SetupRunTexts.h"

#include "KestrovaApp/state/ByteCountText.h"

namespace vantorel::SetupRunTexts {

namespace {
// The first literal is wrapped in a std::string because two C strings cannot be joined with +.
std::string quotedAllowButton() {
    return std::string("\"") + allowButtonTitle + "\"";
}
} // namespace

std::string strictLocalBlocksEngineDownload() {
    return "Strict Local Mode blocks external downloads (Ollama binary via downloadAndInstallBinary "
           "and models from the Ollama model registry). Disable Strict Local Mode or click " +
           quotedAllowButton() + " to install.";
}

// `tag` stands unchanged between single quotes, as in "blocks pulling 'llama3:8b' from".
std::string strictLocalBlocksPull(const std::string& tag) {
    return "Strict Local Mode blocks pulling '" + tag +
           "' from the Ollama model registry. Disable Strict Local Mode or click " +
           quotedAllowButton() + " to download this model.";
}

std::string downloadingEngine(std::int64_t archiveBytes) {
    return "Ollama not installed. Downloading standalone Linux engine (~" +
           byteCountText(archiveBytes) + ")...";
}

std::string pulling(const kestrova::OllamaModelOption& model, kestrova::QuantizationTier tier) {
    return "Pulling " + model.displayName + " (" +
           std::string(kestrova::QuantizationTiers::rawValue(tier)) + ")...";
}

std::string couldNotConnect(const std::string& baseAddress, const std::string& logFile) {
    return "Could not connect to Ollama on " + baseAddress + ". Check " + logFile + ".";
}

std::string modelMissingAfterPull(const std::string& tag) {
    return "The download of '" + tag +
           "' ended, but Ollama does not list the model as installed. Try the download again.";
}

} // namespace vantorel::SetupRunTexts
