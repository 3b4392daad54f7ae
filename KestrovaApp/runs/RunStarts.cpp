// The runs AppState starts, made here so that the state needs none of their types.
#include "KestrovaApp/runs/RunStartsInstall.h"

#include "KestrovaApp/runs/ChatRun.h"
#include "KestrovaApp/runs/ImportRun.h"
#include "KestrovaApp/runs/SetupRun.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RunStarts.h"

// A start given on owns its restorers: destroying the moved-from one needs their type.
#include "KestrovaEngine/retrieval/PIIStreamRestorer.h"

namespace vantorel {

namespace {

void startImport(AppState& state, std::vector<std::filesystem::path> items,
                 std::optional<std::string> attachToSessionId, bool selectedSessionWhenNone,
                 int importId, std::stop_token stop) {
    // Owned by the state as its parent; the run deletes itself when its last file is done.
    auto* run = new ImportRun(state, std::move(items), std::move(attachToSessionId),
                              selectedSessionWhenNone, importId, stop);
    run->start();
}

void startChat(AppState& state, ChatRunStart start,
               std::shared_ptr<kestrova::InferenceService> service,
               std::vector<kestrova::ChatMessage> messages,
               std::vector<kestrova::DocumentChunk> contextChunks,
               kestrova::InferenceParameters parameters) {
    auto* run = new ChatRun(state, std::move(start));
    run->stream(std::move(service), std::move(messages), std::move(contextChunks),
                std::move(parameters));
}

std::shared_ptr<SetupTask> makeSetup(AppState& state, SetupTask::Settings settings,
                                     const kestrova::OllamaModelOption& model,
                                     kestrova::QuantizationTier quantization,
                                     std::stop_token applicationStop) {
    return std::make_shared<SetupRun>(state, std::move(settings), model, quantization,
                                      applicationStop);
}

} // namespace

void installRunStarts() {
    setRunStartFunctions({&startImport, &startChat, &makeSetup});
}

} // namespace vantorel
