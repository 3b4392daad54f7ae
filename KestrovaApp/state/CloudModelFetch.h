// One model-list fetch of the cloud settings, run on a worker: reads the provider's key from
// the credential store (on the keyring thread) when asked to, builds a throw-away service for the provider and address
// and lists its models. The tag says which provider, address and fetch the result belongs to,
// so the main thread can drop a result that is no longer current.
// Thread rules: runCloudModelFetch runs on any thread and touches nothing but its arguments.
#pragma once

#include "KestrovaEngine/inference/CloudProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrova {
class CredentialStoring;
class InferenceService;
} // namespace kestrova

namespace vantorel {

struct CloudFetchTag {
    kestrova::CloudProvider provider = kestrova::CloudProvider::openai;
    std::string baseURL; // the address asked, as it was when the fetch started
    std::uint64_t generation = 0;
};

struct CloudModelFetchRequest {
    CloudFetchTag tag;
    std::string modelId;
    // The key to send; none means "read the provider's stored key first".
    std::optional<std::string> apiKey;
    bool isStrictLocalMode = true;
};

struct CloudModelFetchResult {
    CloudFetchTag tag;
    // The key read from the credential store, when the request asked for one ("" for none).
    std::optional<std::string> loadedKey;
    std::optional<std::vector<std::string>> models; // none when the fetch failed
    std::string failureDescription = {};
};

using CloudServiceFactory = std::function<std::shared_ptr<kestrova::InferenceService>(
    kestrova::CloudProvider, const std::string& baseURL, const std::string& modelId,
    const std::optional<std::string>& apiKey, bool isStrictLocalMode)>;

CloudModelFetchResult runCloudModelFetch(const CloudModelFetchRequest& request,
                                         kestrova::CredentialStoring& credentials,
                                         const CloudServiceFactory& makeService,
                                         std::stop_token stop);

} // namespace vantorel
