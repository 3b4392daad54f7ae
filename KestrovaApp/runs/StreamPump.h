// Consumes one answer stream on a pool thread and posts every element, and the end, to the
// main thread. The stream is created, drained and destroyed on the worker: cancelling or
// destroying an engine stream joins its producer, which must never block the main thread.
#pragma once

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/DocumentChunk.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace kestrova {
class InferenceService;
}

namespace vantorel {

struct StreamPumpHandlers {
    // Run on the main thread, in stream order; dropped when `receiver` is gone.
    std::function<void(kestrova::InferenceStreamChunk)> onElement;
    // Once, after the last element: null for a normal end, else the stream's error.
    std::function<void(std::exception_ptr)> onEnd;
};

// The worker stops at `stop`; what it posts after `receiver` is gone is dropped. `service` is
// kept alive by the worker until the stream has ended.
void startStreamPump(std::shared_ptr<kestrova::InferenceService> service,
                     std::vector<kestrova::ChatMessage> messages,
                     std::vector<kestrova::DocumentChunk> contextChunks,
                     kestrova::InferenceParameters parameters, std::stop_token stop,
                     QObject* receiver, StreamPumpHandlers handlers);

} // namespace vantorel
