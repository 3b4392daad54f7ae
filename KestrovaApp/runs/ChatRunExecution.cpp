// Executing a prepared request: the user's turn, the assistant message, the model stream
// consumed on a worker and published piece by piece, and the end of the run.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/runs/RunToken.h"

namespace vantorel {

void AppState::executePreparedRequest(PendingPreflightRequest, std::optional<int>,
                                      std::optional<std::string>, bool, std::shared_ptr<RunToken>) {}

void AppState::appendUserMessageAndUpdateSession(const std::string&, const std::string&) {}

} // namespace vantorel
