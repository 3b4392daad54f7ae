// What an AppState is built over. The shell passes a default environment (everything built
// from this machine's folders and servers); tests inject a temporary database, an in-memory or
// temporary settings file, a fake credential store, scripted services and local fake servers.
#pragma once

#include "KestrovaApp/state/MaintenanceEnvironment.h"
#include "KestrovaEngine/localengine/OllamaManager.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {
class SQLiteDatabase;
class InferenceService;
class CredentialStoring;
class UserDefaults;
} // namespace kestrova

namespace vantorel {

struct AppEnvironment {
    // Out of line: the members' types stay incomplete here.
    AppEnvironment();
    ~AppEnvironment();
    AppEnvironment(AppEnvironment&&) noexcept;
    AppEnvironment& operator=(AppEnvironment&&) noexcept;

    // The user-defaults domain; absent: the standard file under $XDG_CONFIG_HOME/Vantorel/.
    // One domain per process: the throughput store shares it.
    std::shared_ptr<kestrova::UserDefaults> userDefaults;
    // An open database; absent: "Vantorel/vantorel.sqlite" in the data folder (with the earlier
    // "KestrovaAI/kestrova.sqlite" copied there first when only that one exists).
    std::unique_ptr<kestrova::SQLiteDatabase> database;
    // The data folder the database and the earlier database are looked for in; absent: the
    // platform's application-support folder.
    std::optional<std::filesystem::path> supportFolder;
    // The chat service; absent: built for the stored engine. An injected service is kept until
    // the engine configuration is changed.
    std::shared_ptr<kestrova::InferenceService> inferenceService;
    // The embedding service; absent: the embedded engine with the on-device embedding model.
    std::shared_ptr<kestrova::InferenceService> embeddingService;
    std::shared_ptr<kestrova::CredentialStoring> credentialStore;
    // Physical memory in bytes; absent: this machine's.
    std::optional<std::uint64_t> physicalMemoryBytes;

    // The local servers the engines talk to (tests point them at fake servers).
    struct Endpoints {
        std::string ollamaRoot = "http://127.0.0.1:11434";
        std::string lmStudioRoot = "http://127.0.0.1:1234";
    };
    Endpoints endpoints;
    // Where the local Ollama executable is looked for; absent: this machine's standard places.
    std::optional<kestrova::OllamaManager::Locations> ollamaLocations;
    // Whether construction starts the launch check of the local engine (tests start it
    // themselves), and how long that check waits for a server it started to answer.
    bool startsLaunchCheck = true;
    std::chrono::milliseconds serverReadyTimeout{10000};
    // The update check's network, the legal texts' folder and the home folder of diagnostics.
    MaintenanceEnvironment maintenance;
    // The local engine setup run: where it downloads the engine from (absent: the release
    // settings' archive), the release settings and the HTTP session of the Ollama manager
    // (absent: the standard settings and the shared session), and how long it waits for a
    // server it started to answer.
    std::optional<std::string> ollamaArchiveURL;
    std::optional<kestrova::OllamaReleaseSettings> ollamaRelease;
    std::shared_ptr<kestrova::HttpSession> ollamaSession;
    std::chrono::milliseconds setupServerReadyTimeout{15000};
};

} // namespace vantorel
