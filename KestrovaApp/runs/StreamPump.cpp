#include "KestrovaApp/runs/StreamPump.h"

#include "KestrovaEngine/inference/InferenceService.h"

#include "KestrovaApp/state/BackgroundWork.h"

namespace vantorel {

void startStreamPump(std::shared_ptr<kestrova::InferenceService> service,
                     std::vector<kestrova::ChatMessage> messages,
                     std::vector<kestrova::DocumentChunk> contextChunks,
                     kestrova::InferenceParameters parameters, std::stop_token stop,
                     QObject* receiver, StreamPumpHandlers handlers) {
    auto shared = std::make_shared<StreamPumpHandlers>(std::move(handlers));
    const QPointer<QObject> guard(receiver);
    // Every element and the end are handed over while the receiver lives.
    runInBackground(
        whileAlive(receiver),
        [service = std::move(service), messages = std::move(messages),
         contextChunks = std::move(contextChunks), parameters = std::move(parameters), stop,
         guard, shared] {
            std::exception_ptr failure;
            try {
                auto stream = service->streamChatWithThinking(messages, contextChunks, parameters);
                while (auto element = stream.next(stop)) {
                    postToMainThread(guard, [shared, element = std::move(*element)](QObject&) {
                        shared->onElement(element);
                    });
                }
            } catch (...) {
                failure = std::current_exception();
            }
            return failure;
        },
        [shared](QObject&, std::exception_ptr failure) { shared->onEnd(failure); });
}

} // namespace vantorel
