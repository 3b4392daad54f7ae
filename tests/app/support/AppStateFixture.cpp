#include "tests/app/support/AppStateFixture.h"

#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

namespace vantorel::test {

AppStateFixture::AppStateFixture()
    : m_userDefaults(std::make_shared<kestrova::UserDefaults>(
          std::filesystem::path(m_dir.path().toStdString()) / "defaults.json")),
      m_credentials(std::make_shared<FakeCredentialStore>()) {
    m_environment.userDefaults = m_userDefaults;
    m_environment.credentialStore = m_credentials;
    m_environment.supportFolder = folder() / "support";
    m_environment.physicalMemoryBytes = 16ULL << 30;
    // Nothing listens on port 9 of the loopback interface: a run that reaches a real server
    // by mistake fails at once instead of talking to whatever runs on this machine.
    m_environment.endpoints.ollamaRoot = "http://127.0.0.1:9";
    m_environment.endpoints.lmStudioRoot = "http://127.0.0.1:9";
    // The launch check would look for this machine's own Ollama: tests that want it point it
    // at a folder of their own and start it themselves.
    m_environment.startsLaunchCheck = false;
    m_environment.ollamaLocations = kestrova::OllamaManager::Locations{folder() / "support", {}, "", {}};
}

AppStateFixture::~AppStateFixture() {
    destroy();
}

AppState& AppStateFixture::build() {
    destroy();
    AppEnvironment environment;
    environment.userDefaults = m_environment.userDefaults;
    environment.database = std::move(m_environment.database);
    if (!environment.database && !m_environment.supportFolder) {
        environment.database = std::make_unique<kestrova::SQLiteDatabase>(databasePath().string());
    }
    environment.supportFolder = m_environment.supportFolder;
    environment.inferenceService = m_environment.inferenceService;
    environment.embeddingService = m_environment.embeddingService;
    environment.credentialStore = m_environment.credentialStore;
    environment.physicalMemoryBytes = m_environment.physicalMemoryBytes;
    environment.endpoints = m_environment.endpoints;
    environment.ollamaLocations = m_environment.ollamaLocations;
    environment.startsLaunchCheck = m_environment.startsLaunchCheck;
    environment.serverReadyTimeout = m_environment.serverReadyTimeout;
    environment.maintenance = m_environment.maintenance;
    environment.ollamaArchiveURL = m_environment.ollamaArchiveURL;
    environment.ollamaRelease = m_environment.ollamaRelease;
    environment.ollamaSession = m_environment.ollamaSession;
    environment.setupServerReadyTimeout = m_environment.setupServerReadyTimeout;
    m_state = std::make_unique<AppState>(std::move(environment));
    return *m_state;
}

void AppStateFixture::destroy() {
    if (m_state) {
        m_state->shutdown();
        m_state.reset();
    }
}

std::filesystem::path AppStateFixture::folder() const {
    return std::filesystem::path(m_dir.path().toStdString());
}

std::filesystem::path AppStateFixture::databasePath() const {
    return folder() / "support" / "Vantorel" / "vantorel.sqlite";
}

std::filesystem::path AppStateFixture::settingsPath() const {
    return folder() / "defaults.json";
}

} // namespace vantorel::test
