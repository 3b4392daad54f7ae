// The interface through which the application keeps cloud providers' API keys, one per provider
// display name, outside the settings and the database.
// Thread rules: implementations say their own; KeychainService may be called from any thread.
#pragma once

#include <optional>
#include <string>

namespace kestrova {

class CredentialStoring {
public:
    virtual ~CredentialStoring() = default;

    // Stores the key for the provider, trimmed of white space and line breaks; a key that is
    // blank after trimming deletes the provider's key instead. Throws EngineError on failure.
    virtual void saveAPIKey(const std::string& key, const std::string& forProvider) = 0;

    // The provider's stored key, or none when there is none or it cannot be read. Never fails.
    virtual std::optional<std::string> loadAPIKey(const std::string& forProvider) noexcept = 0;

    // Removes the provider's key; a key that does not exist is no failure. Throws EngineError
    // on failure.
    virtual void deleteAPIKey(const std::string& forProvider) = 0;

protected:
    CredentialStoring() = default;
    CredentialStoring(const CredentialStoring&) = default;
    CredentialStoring& operator=(const CredentialStoring&) = default;
};

} // namespace kestrova
