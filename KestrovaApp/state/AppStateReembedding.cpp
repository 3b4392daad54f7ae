// The background re-embedding at launch: on a worker, its failure shown as a banner unless
// another one is already shown.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/Reembedding.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/platform/EngineError.h"

namespace vantorel {

void AppState::reembedMismatchedDocumentsIfNeeded() {
    if (m_isShutDown) {
        Q_EMIT reembeddingFinished();
        return;
    }
    auto service = m_embeddingService;
    kestrova::VectorStore* store = m_vectorStore.get();
    StoreWriter* writer = m_storeWriter.get();
    const std::string target = service->embeddingModelIdentifier().value_or("apple-nlembedding");
    const std::stop_token stop = m_importStop.get_token();
    // Shutdown stops the worker and waits for it before the store goes away. The end is
    // reported while this object lives.
    runInBackground(
        whileAlive(this),
        [service, store, writer, target, stop] {
            std::optional<std::string> failure;
            try {
                // The upgrade writes the store itself: only once the start's reading of the
                // library (queued first on the writer) has found it readable.
                writer->waitForIdle();
                if (!writer->isRefusingWrites()) {
                    performReembedding(*store, *service, target, stop);
                }
            } catch (const kestrova::CancellationError&) {
            } catch (...) {
                failure = kestrova::describeException(std::current_exception());
            }
            return failure;
        },
        [](AppState& state, const std::optional<std::string>& failure) {
            if (failure && state.errorMessage().isEmpty()) {
                state.setErrorMessage(qs("Background embedding upgrade incomplete: " + *failure));
            }
            Q_EMIT state.reembeddingFinished();
        });
}

} // namespace vantorel
