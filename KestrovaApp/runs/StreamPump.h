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
    // Run on `receiver`'s thread, in stream order; dropped when `receiver` is gone.
    std::function<void(kestrova::InferenceStreamChunk)> onElement;
    // Once, after the last element: null for a normal end, else the stream's error.
    std::function<void(std::exception_ptr)> onEnd;
};

// `receiver` must stay alive until onEnd has been delivered, or until the thread pool is done.
void startStreamPump(std::shared_ptr<kestrova::InferenceService> service,
                     std::vector<kestrova::ChatMessage> messages,
                     std::vector<kestrova::DocumentChunk> contextChunks,
                     kestrova::InferenceParameters parameters, std::stop_token stop,
                     QObject* receiver, StreamPumpHandlers handlers);

} // namespace vantorel
