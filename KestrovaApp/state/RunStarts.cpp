// The run starts, forwarded to the makers the runs' folder installed.
#include "KestrovaApp/state/RunStarts.h"

// A start handed on owns its restorers: destroying the moved-from one needs their type.
#include "KestrovaEngine/retrieval/PIIStreamRestorer.h"

#include <QtGlobal>

namespace vantorel {

namespace {
RunStartFunctions& installed() {
    static RunStartFunctions functions;
    return functions;
}

// A program that starts a run without the makers installed is built wrong: stop at once.
template <typename Function> Function required(Function function) {
    if (!function) {
        qFatal("A run was started before installRunStarts() (registerAppModules()) ran");
    }
    return function;
}
} // namespace

void setRunStartFunctions(const RunStartFunctions& functions) {
    installed() = functions;
}

void startImportRun(AppState& state, std::vector<std::filesystem::path> items,
                    std::optional<std::string> attachToSessionId, bool selectedSessionWhenNone,
                    int importId, std::stop_token stop) {
    required(installed().importRun)(state, std::move(items), std::move(attachToSessionId),
                                    selectedSessionWhenNone, importId, std::move(stop));
}

void startChatRun(AppState& state, ChatRunStart start,
                  std::shared_ptr<kestrova::InferenceService> service,
                  std::vector<kestrova::ChatMessage> messages,
                  std::vector<kestrova::DocumentChunk> contextChunks,
                  kestrova::InferenceParameters parameters) {
    required(installed().chatRun)(state, std::move(start), std::move(service), std::move(messages),
                                  std::move(contextChunks), std::move(parameters));
}

std::shared_ptr<SetupTask> makeSetupRun(AppState& state, SetupTask::Settings settings,
                                        const kestrova::OllamaModelOption& model,
                                        kestrova::QuantizationTier quantization,
                                        std::stop_token applicationStop) {
    return required(installed().setupRun)(state, std::move(settings), model, quantization,
                                          std::move(applicationStop));
}

} // namespace vantorel
