// The credential store over the desktop's Secret Service (libsecret): one generic-password item
// per provider, identified by the attributes "service" (the store's service name) and "account"
// ("apiKey." followed by the provider's display name in lower case).
// Thread rules: no mutable state; every call talks to the Secret Service synchronously on the
// calling thread and may be made from any thread.
//
// How items are kept:
// - Schema: items are written with the attribute xdg:schema = "org.freedesktop.Secret.Generic",
//   the Secret Service's name for a plain generic password, and searched for by service and
//   account alone, whatever their schema. So an item written by another tool under the same
//   service and account (secret-tool, an earlier build) is the same item, as a generic password
//   is identified by its service and account and nothing else.
// - Readable after the first unlock: new items go to the default collection (the login keyring,
//   which the desktop unlocks when the user logs in) and are never tied to a single session.
//   Loading reads only items that are already unlocked and never asks the user to unlock;
//   saving and deleting may let the Secret Service ask, as they follow a deliberate act of the
//   user.
// - The secret is the key's UTF-8 bytes with the content type "text/plain".
// - Nothing is ever kept anywhere else: without a Secret Service, saving fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KestrovaEngine/storage/CredentialStoring.h"

namespace kestrova {

class KeychainService final : public CredentialStoring {
public:
    // The service name under which the application keeps its keys.
    static constexpr std::string_view defaultServiceName = "org.torvikinc.Vantorel";

    explicit KeychainService(std::string serviceName = std::string(defaultServiceName));
    KeychainService(const KeychainService&) = delete;
    KeychainService& operator=(const KeychainService&) = delete;

    const std::string& serviceName() const noexcept { return m_serviceName; }

    // Replaces the data of the provider's item when one exists (failure: "Failed to update API key
    // in keyring (...)"), otherwise adds one ("Failed to save API key in keyring (...)"). The
    // error's domain and code are the Secret Service library's (GLib error domain as text).
    void saveAPIKey(const std::string& key, const std::string& forProvider) override;

    // Looks under this store's service name; a store on the default service name also looks under
    // the product's earlier service name when nothing is found (the key is not moved). Missing,
    // locked, unreadable and non-UTF-8 items read as none.
    std::optional<std::string> loadAPIKey(const std::string& forProvider) noexcept override;

    // Deletes every item of the provider under this store's own service name only; nothing to
    // delete is success. Failure ("Failed to delete API key from keyring (...)") includes an item
    // that stays behind because its keyring is locked and was not unlocked.
    void deleteAPIKey(const std::string& forProvider) override;

    // "apiKey." followed by the provider name lower-cased by Unicode's full case mapping.
    static std::string account(std::string_view forProvider);

private:
    std::string m_serviceName;
};

} // namespace kestrova
