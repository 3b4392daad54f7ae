// An in-memory credential store for the application's tests; saving can be made to fail.
#pragma once

#include "KestrovaEngine/storage/CredentialStoring.h"

#include <map>
#include <mutex>
#include <string>

namespace vantorel::test {

class FakeCredentialStore final : public kestrova::CredentialStoring {
public:
    void saveAPIKey(const std::string& key, const std::string& forProvider) override;
    std::optional<std::string> loadAPIKey(const std::string& forProvider) noexcept override;
    void deleteAPIKey(const std::string& forProvider) override;
    void failSaves(bool fail);
    // Saves asked for so far, failed ones included (each one a keyring prompt on a real desktop).
    int saveCount();

private:
    std::mutex m_lock;
    std::map<std::string, std::string> m_keys;
    bool m_failSaves = false;
    int m_saveCount = 0;
};

} // namespace vantorel::test
