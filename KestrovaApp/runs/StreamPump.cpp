#include "KestrovaApp/runs/StreamPump.h"

#include "KestrovaEngine/inference/InferenceService.h"

#include "KestrovaApp/runs/MainThreadPost.h"

#include <QThreadPool>

namespace vantorel {

void startStreamPump(std::shared_ptr<kestrova::InferenceService> service,
                     std::vector<kestrova::ChatMessage> messages,
                     std::vector<kestrova::DocumentChunk> contextChunks,
                     kestrova::InferenceParameters parameters, std::stop_token stop,
                     QObject* receiver, StreamPumpHandlers handlers) {
    auto shared = std::make_shared<StreamPumpHandlers>(std::move(handlers));
    const QPointer<QObject> guard(receiver);
    auto post = [guard](std::function<void()> call) {
        postToMainThread(guard, [call = std::move(call)](QObject&) { call(); });
    };
    QThreadPool::globalInstance()->start([service = std::move(service),
                                          messages = std::move(messages),
                                          contextChunks = std::move(contextChunks),
                                          parameters = std::move(parameters), stop, post,
                                          shared] {
        std::exception_ptr failure;
        try {
            auto stream = service->streamChatWithThinking(messages, contextChunks, parameters);
            while (auto element = stream.next(stop)) {
                post([shared, element = std::move(*element)] { shared->onElement(element); });
            }
        } catch (...) {
            failure = std::current_exception();
        }
        post([shared, failure] { shared->onEnd(failure); });
    });
}

} // namespace vantorel
