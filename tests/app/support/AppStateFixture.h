// A real AppState over a temporary folder: a database file, a settings file, a fake credential
// store and the chat and embedding services the test puts into environment() (absent: those the
// stored engine builds), with the local servers pointed at a port nothing listens on. Each
// fixture is independent; ScriptedAppState is the usual setup over it.
#pragma once

#include "KestrovaApp/state/AppEnvironment.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/support/FakeCredentialStore.h"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>

namespace kestrova {
class UserDefaults;
}

namespace vantorel::test {

class AppStateFixture {
public:
    AppStateFixture();
    ~AppStateFixture();

    // The environment the next build() uses; tests change it first.
    AppEnvironment& environment() { return m_environment; }
    // Builds (or rebuilds, over the same folder and settings file) the state.
    AppState& build();
    AppState& state() { return *m_state; }
    void destroy();

    std::filesystem::path folder() const;
    std::filesystem::path databasePath() const;
    std::filesystem::path settingsPath() const;
    std::shared_ptr<kestrova::UserDefaults> userDefaults() const { return m_userDefaults; }
    std::shared_ptr<FakeCredentialStore> credentials() const { return m_credentials; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<kestrova::UserDefaults> m_userDefaults;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    AppEnvironment m_environment;
    std::unique_ptr<AppState> m_state;
};

} // namespace vantorel::test
