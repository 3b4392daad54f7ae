#include "KestrovaEngine/maintenance/DiagnosticsExporter.h"

#include <charconv>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/utsname.h>

#include "KestrovaEngine/maintenance/SecretShapes.h"
#include "KestrovaEngine/platform/AtomicFile.h"
#include "KestrovaEngine/platform/TextEncoding.h"
#include "KestrovaEngine/platform/TextWords.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/platform/WebAddress.h"
#include "KestrovaEngine/storage/VectorStore.h"

namespace kestrova::DiagnosticsExporter {
namespace {

constexpr std::size_t logTailBytes = 8192;

std::string utcTimestamp(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// One decimal with a full stop whatever the process locale says.
std::string oneDecimal(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(text, end) : std::string("0.0");
}

const char* enabled(bool on) {
    return on ? "Enabled" : "Disabled";
}

std::string joinedOrNone(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "None";
    }
    std::string joined;
    for (const std::string& name : names) {
        joined += joined.empty() ? name : ", " + name;
    }
    return joined;
}

// PRETTY_NAME of os-release, unquoted; empty when there is none.
std::string distributionName() {
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) {
                continue;
            }
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

} // namespace

std::string generateReport(const DiagnosticsInputs& in,
                           std::chrono::system_clock::time_point generatedAt) {
    std::string provider = in.providerName && !in.providerName->empty() ? *in.providerName : "None";
    std::string report;
    report += "# Vantorel Diagnostics Report\n";
    report += "Generated: " + utcTimestamp(generatedAt) + "\n";
    report += "App Version: " + in.appVersion + "\n";
    report += "Linux Version: " + in.osVersion + "\n";
    report += "Hardware RAM: " + oneDecimal(in.hardwareRAMGB) + " GB\n\n";

    report += "## Engine & Privacy Configuration\n";
    report += "Selected Engine: " + in.selectedEngine + "\n";
    report += std::string("Strict Local Mode: ") + enabled(in.isStrictLocalMode) + "\n";
    report += std::string("Cloud PII Obfuscation: ") + enabled(in.obfuscateCloudPII) + "\n";
    // Settings are the user's free text: a key or an address typed into one is removed too.
    using SecretShapes::redactAll;
    report += "Cloud Provider: " + redactAll(provider) + "\n";
    report += "Endpoint Host: " +
              redactAll(sanitizeHostOnly(in.endpointHostOnly).value_or("None")) + "\n";
    report += "Embedding Model: " + redactAll(in.embeddingModel) + "\n";
    report +=
        "Installed Ollama Models: " + redactAll(joinedOrNone(in.installedOllamaModels)) + "\n\n";

    report += "## Local Library Summary\n";
    report += "Documents: " + std::to_string(in.documentCount) + "\n";
    report += "Chunks: " + std::to_string(in.chunkCount) + "\n";
    report += "Chat Sessions: " + std::to_string(in.sessionCount) + "\n\n";

    report += "## Redacted Ollama Log Tail\n";
    std::optional<std::string> tail;
    if (in.ollamaLogURL) {
        tail = readLogTail(*in.ollamaLogURL);
    }
    if (tail) {
        report += "```\n" + scrubLogText(*tail, in.homeFolder) + "\n```";
    } else {
        report += "Unavailable";
    }
    return report;
}

std::optional<std::string> sanitizeHostOnly(const std::optional<std::string>& endpoint) {
    if (!endpoint) {
        return std::nullopt;
    }
    std::string trimmed = unicode::trim(*endpoint);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    std::string withScheme =
        trimmed.find("://") != std::string::npos ? trimmed : "https://" + trimmed;
    if (auto url = WebAddress::parse(withScheme); url && url->host() && !url->host()->empty()) {
        return *url->host();
    }
    auto afterAt = words::splitAtAny(trimmed, "@");
    std::string_view last = afterAt.empty() ? std::string_view(trimmed) : afterAt.back();
    auto pieces = words::splitAtAny(last, "/?#:");
    if (pieces.empty()) {
        return std::nullopt;
    }
    return std::string(pieces.front());
}

std::optional<std::string> readLogTail(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.good() ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < 0) {
        size = 0;
    }
    std::streamoff start =
        size < static_cast<std::streamoff>(logTailBytes) ? 0 : size - logTailBytes;
    in.clear();
    in.seekg(start);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) {
        return std::nullopt;
    }
    if (start != 0) {
        std::size_t first = 0;
        while (first < bytes.size() && (static_cast<unsigned char>(bytes[first]) & 0xC0) == 0x80) {
            ++first;
        }
        bytes.erase(0, first);
        if (bytes.empty()) {
            return std::nullopt;
        }
    }
    return unicode::trim(encoding::replacingInvalidUtf8(bytes));
}

std::filesystem::path ollamaLogLocation(const std::filesystem::path& supportFolder) {
    std::filesystem::path current = supportFolder / "Vantorel" / "logs" / "ollama.log";
    std::error_code error;
    if (std::filesystem::exists(current, error)) {
        return current;
    }
    return supportFolder / "KestrovaAI" / "logs" / "ollama.log";
}

std::int64_t countChunks(VectorStore& store, const std::vector<std::string>& documentIds) {
    std::int64_t total = 0;
    for (const std::string& id : documentIds) {
        try {
            total += store.chunkCount(id);
        } catch (const std::exception&) {
            // A failing count leaves the report to be made; that document adds nothing.
        }
    }
    return total;
}

std::string systemVersionText() {
    std::string name = distributionName();
    if (name.empty()) {
        name = "Linux";
    }
    utsname system{};
    if (uname(&system) == 0) {
        name += std::string(", kernel ") + system.release;
    }
    return name;
}

void writeReport(const std::filesystem::path& destination, std::string_view report) {
    writeFileAtomically(destination, report);
}

} // namespace kestrova::DiagnosticsExporter
