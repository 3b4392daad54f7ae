/*
 * Keeps the keys in a map by provider, one key each, and takes the same mutex for the whole of
 * each method, so calls from different threads cannot see a save half done.
 */
#include "tests/app/support/FakeCredentialStore.h"

#include "KestrovaEngine/platform/EngineError.h"

namespace vantorel::test {

void FakeCredentialStore::saveAPIKey(const std::string& key, const std::string& forProvider) {
    std::lock_guard lock(m_lock);
    // Counted before the refusal is decided: a refused save still raises the count but leaves the
    // provider's earlier key in place.
    ++m_saveCount;
    if (m_failSaves) {
        throw kestrova::EngineError("FakeCredentialStore", 1, "keyring refused the item");
    }
    m_keys[forProvider] = key;
}

std::optional<std::string> FakeCredentialStore::loadAPIKey(const std::string& forProvider) noexcept {
    std::lock_guard lock(m_lock);
    const auto found = m_keys.find(forProvider);
    return found == m_keys.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void FakeCredentialStore::deleteAPIKey(const std::string& forProvider) {
    std::lock_guard lock(m_lock);
    m_keys.erase(forProvider);
}

int FakeCredentialStore::saveCount() {
    std::lock_guard lock(m_lock);
    return m_saveCount;
}

void FakeCredentialStore::failSaves(bool fail) {
    std::lock_guard lock(m_lock);
    m_failSaves = fail;
}

} // namespace vantorel::test
