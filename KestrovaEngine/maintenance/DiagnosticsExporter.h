// The plain-text diagnostics report a user saves for support: versions, memory, engine and
// privacy settings, the cloud endpoint's bare host, library counts, and the redacted end of
// the local Ollama engine's log. Its inputs are settings, counts and the log only: no key,
// document text or chat message ever reaches it.
//
// Thread rules: every function may run on any thread; the fixed redaction patterns are
// compiled once per process (thread-safe) and shared read-only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class VectorStore;

struct DiagnosticsInputs {
    std::string appVersion;
    std::string osVersion;
    double hardwareRAMGB = 0;
    std::string selectedEngine;
    bool isStrictLocalMode = false;
    bool obfuscateCloudPII = false;
    std::optional<std::string> providerName;
    std::optional<std::string> endpointHostOnly;
    std::int64_t documentCount = 0;
    std::int64_t chunkCount = 0;
    std::int64_t sessionCount = 0;
    std::string embeddingModel;
    std::vector<std::string> installedOllamaModels;
    std::optional<std::filesystem::path> ollamaLogURL;
    // The user's real home folder, removed from the log wherever it appears.
    std::optional<std::filesystem::path> homeFolder;
};

namespace DiagnosticsExporter {

// The report, its "Generated:" line showing `generatedAt` in UTC to the second. Never fails.
std::string generateReport(const DiagnosticsInputs& inputs,
                           std::chrono::system_clock::time_point generatedAt);

// The bare host of an endpoint text ("user@host:8080/v1" gives "host"); absent for none.
std::optional<std::string> sanitizeHostOnly(const std::optional<std::string>& endpoint);

// At most the last 8192 bytes of a log, starting on a character boundary and trimmed; absent
// when the file cannot be opened or read, or holds nothing.
std::optional<std::string> readLogTail(const std::filesystem::path& file);

// The log with personal data masked and secrets, credentials and user names removed.
std::string scrubLogText(std::string_view text,
                         const std::optional<std::filesystem::path>& homeFolder = std::nullopt);

// The engine's log: "Vantorel/logs/ollama.log" in the support folder when it exists, else the
// earlier version's "KestrovaAI/logs/ollama.log", whether or not that exists.
std::filesystem::path ollamaLogLocation(const std::filesystem::path& supportFolder);

// The chunks of the given documents, counted by the database without loading a chunk; a
// document whose count fails adds nothing.
std::int64_t countChunks(VectorStore& store, const std::vector<std::string>& documentIds);

// This machine's system as the report names it: the distribution's name and the kernel
// release, such as "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
std::string systemVersionText();

// Writes the report as UTF-8, atomically (an existing file is replaced whole, a failure leaves
// no partial file). Throws std::system_error.
void writeReport(const std::filesystem::path& destination, std::string_view report);

} // namespace DiagnosticsExporter
} // namespace kestrova
