#include "KestrovaApp/state/CloudModelFetch.h"

#include "KestrovaApp/state/KeyringWorker.h"

#include "KestrovaEngine/inference/AnthropicRunner.h"
#include "KestrovaEngine/inference/LocalhostRunner.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/CredentialStoring.h"

namespace vantorel {

CloudModelFetchResult runCloudModelFetch(const CloudModelFetchRequest& request,
                                         kestrova::CredentialStoring& credentials,
                                         const CloudServiceFactory& makeService,
                                         std::stop_token stop) {
    CloudModelFetchResult result;
    result.tag = request.tag;
    std::optional<std::string> key = request.apiKey;
    if (!key) {
        const std::string provider(kestrova::rawValue(request.tag.provider));
        result.loadedKey = KeyringWorker::call<std::string>(
            [&credentials, provider] { return credentials.loadAPIKey(provider).value_or(""); });
        key = result.loadedKey;
    }
    try {
        const auto service = makeService(request.tag.provider, request.tag.baseURL,
                                         request.modelId, key, request.isStrictLocalMode);
        if (auto* anthropic = dynamic_cast<kestrova::AnthropicRunner*>(service.get())) {
            result.models = anthropic->fetchAvailableModels(stop);
        } else if (auto* runner = dynamic_cast<kestrova::LocalhostRunner*>(service.get())) {
            result.models = runner->fetchAvailableModels(stop);
        } else {
            result.models = std::vector<std::string>{};
        }
    } catch (...) {
        result.models.reset();
        result.failureDescription = kestrova::describeException(std::current_exception());
    }
    return result;
}

} // namespace vantorel
