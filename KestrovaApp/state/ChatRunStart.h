// What a chat run starts from: the prepared request, its answer message, its limits and the
// restorers of masked personal data. AppState fills it in; the run consumes it.
#pragma once

#include "KestrovaApp/state/EngineType.h"
#include "KestrovaApp/state/PendingPreflightRequest.h"

#include "KestrovaEngine/model/ChatMessage.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {
class PIIStreamRestorer;
} // namespace kestrova

namespace vantorel {

class RunToken;

struct ChatRunStart {
    PendingPreflightRequest request;
    std::shared_ptr<RunToken> run;
    kestrova::ChatMessage assistantMessage;
    // The answer this run replaces, as shown before it; restored when the run fails or is
    // stopped before any new text.
    std::optional<kestrova::ChatMessage> replacedMessage;
    int outputLimit = 0;
    // The engine and model tag the stream was asked of: failures are classified by these.
    EngineType engine = EngineType::ollama;
    std::string modelTag;
    std::unique_ptr<kestrova::PIIStreamRestorer> answerRestorer;
    std::unique_ptr<kestrova::PIIStreamRestorer> thinkingRestorer;
};

} // namespace vantorel
