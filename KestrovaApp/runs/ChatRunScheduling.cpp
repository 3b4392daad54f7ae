// Chat runs: one run per session under a run id, its preparation (retrieval on a worker,
// prompt assembly, the masking count and the estimate) and the hand-off to the gate.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/runs/RunToken.h"
#include "KestrovaApp/state/RecordMaps.h"

namespace vantorel {

bool AppState::enqueueMessageRun(const QString&, const QString&, bool) {
    return false;
}

void AppState::sendMessage(const QString& text, const QString& sessionId) {
    enqueueMessageRun(text, sessionId, false);
}

std::shared_ptr<RunToken> AppState::startSessionTask(const std::string&) {
    return std::make_shared<RunToken>();
}

bool AppState::canProceedWithRun(const std::string&, const std::shared_ptr<RunToken>&) {
    return false;
}

void AppState::releaseTaskOwnership(const std::string&, const QUuid&) {}

void AppState::prepareAndMaybeRunMessage(const std::string&, const std::string&,
                                         std::shared_ptr<RunToken>, bool) {}

void AppState::finishPreparation(const std::string&, const std::string&, std::shared_ptr<RunToken>,
                                 bool, std::vector<kestrova::DocumentChunk>) {}

} // namespace vantorel
