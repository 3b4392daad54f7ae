// The runs AppState starts. The state names no run type and links nothing of the runs: the runs'
// folder installs the makers below (installRunStarts(), called by the shell's
// registerAppModules()) before the first AppState starts one.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/state/ChatRunStart.h"
#include "KestrovaApp/state/SetupTask.h"

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/localengine/OllamaModelOption.h"
#include "KestrovaEngine/localengine/QuantizationTier.h"
#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/DocumentChunk.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrova {
class InferenceService;
} // namespace kestrova

namespace vantorel {

class AppState;

// Starts one import of local files and folders; it ends by itself with
// AppState::importFinished(…, importId). Without a session id the documents join the selected
// session, or none at all when `selectedSessionWhenNone` is false.
void startImportRun(AppState& state, std::vector<std::filesystem::path> items,
                    std::optional<std::string> attachToSessionId, bool selectedSessionWhenNone,
                    int importId, std::stop_token stop);

// Starts streaming the answer of `start.request` from `service`; the run ends by itself once
// its stream has ended.
void startChatRun(AppState& state, ChatRunStart start,
                  std::shared_ptr<kestrova::InferenceService> service,
                  std::vector<kestrova::ChatMessage> messages,
                  std::vector<kestrova::DocumentChunk> contextChunks,
                  kestrova::InferenceParameters parameters);

// Makes a setup run, not yet started. A stop of `applicationStop` stops its waits as well.
std::shared_ptr<SetupTask> makeSetupRun(AppState& state, SetupTask::Settings settings,
                                        const kestrova::OllamaModelOption& model,
                                        kestrova::QuantizationTier quantization,
                                        std::stop_token applicationStop);

// The makers of the runs, one per function above, each with that function's parameters.
struct RunStartFunctions {
    decltype(&startImportRun) importRun = nullptr;
    decltype(&startChatRun) chatRun = nullptr;
    decltype(&makeSetupRun) setupRun = nullptr;
};
void setRunStartFunctions(const RunStartFunctions& functions);

} // namespace vantorel
