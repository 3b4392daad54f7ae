#include <algorithm>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "KestrovaEngine/maintenance/DiagnosticsExporter.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

using namespace std::chrono;

const system_clock::time_point fixedNow = sys_days{2026y / November / 3} + 9h + 41min + 27s;

DiagnosticsInputs cloudInputs(const test::TempDir& dir) {
    DiagnosticsInputs in;
    in.appVersion = "1.4.0";
    in.osVersion = "Debian GNU/Linux 12 (bookworm), kernel 6.1.0";
    in.hardwareRAMGB = 15.96;
    in.selectedEngine = "Cloud / API";
    in.isStrictLocalMode = false;
    in.obfuscateCloudPII = true;
    in.providerName = "OpenAI";
    in.endpointHostOnly = "https://gateway:sk-live-PLANTEDKEY@api.example.com/v1";
    in.documentCount = 12;
    in.chunkCount = 345;
    in.sessionCount = 6;
    in.embeddingModel = "nomic-embed-text";
    in.installedOllamaModels = {"qwen3:8b", "llama3:8b"};
    in.ollamaLogURL =
        dir.write("ollama.log", "time=1 msg=\"key loaded\" api_key=sk-live-PLANTEDKEY\n"
                                "time=2 POST {\"password\": \"PLANTED-PASSWORD\"}\n"
                                "time=3 model at /home/dana/.ollama\n");
    in.homeFolder = "/home/dana";
    return in;
}

TEST(DiagnosticsReport, WholeReportForFixedInputs) {
    test::TempDir dir;
    std::string report = DiagnosticsExporter::generateReport(cloudInputs(dir), fixedNow);
    EXPECT_EQ(report, "# Vantorel Diagnostics Report\n"
                      "Generated: 2026-11-03T09:41:27Z\n"
                      "App Version: 1.4.0\n"
                      "Linux Version: Debian GNU/Linux 12 (bookworm), kernel 6.1.0\n"
                      "Hardware RAM: 16.0 GB\n"
                      "\n"
                      "## Engine & Privacy Configuration\n"
                      "Selected Engine: Cloud / API\n"
                      "Strict Local Mode: Disabled\n"
                      "Cloud PII Obfuscation: Enabled\n"
                      "Cloud Provider: OpenAI\n"
                      "Endpoint Host: api.example.com\n"
                      "Embedding Model: nomic-embed-text\n"
                      "Installed Ollama Models: qwen3:8b, llama3:8b\n"
                      "\n"
                      "## Local Library Summary\n"
                      "Documents: 12\n"
                      "Chunks: 345\n"
                      "Chat Sessions: 6\n"
                      "\n"
                      "## Redacted Ollama Log Tail\n"
                      "```\n"
                      "time=1 msg=\"key loaded\" api_key=[REDACTED]\n"
                      "time=2 POST {\"password\": \"[REDACTED]\"}\n"
                      "time=3 model at [REDACTED_HOME]/.ollama\n"
                      "```");
    for (const char* planted : {"PLANTEDKEY", "PLANTED-PASSWORD", "dana", "gateway"}) {
        EXPECT_EQ(report.find(planted), std::string::npos) << planted;
    }
}

// A setting is the user's own text: a key or an address typed into one leaves the report too,
// and the lines keep their layout.
TEST(DiagnosticsReport, SecretsPlantedInTheSettingsAreRemoved) {
    test::TempDir dir;
    DiagnosticsInputs in = cloudInputs(dir);
    in.endpointHostOnly = "password=\"PLANTED-PASS\"";
    in.embeddingModel = "hf_PLANTEDabcdefghijklmnopqrstu";
    in.installedOllamaModels = {"qwen3:8b", "fd00::dead:beef"};
    const std::string report = DiagnosticsExporter::generateReport(in, fixedNow);
    EXPECT_NE(report.find("Endpoint Host: password=[REDACTED]\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Embedding Model: [REDACTED_KEY]\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Installed Ollama Models: qwen3:8b, [REDACTED_IP]\n"), std::string::npos)
        << report;
    for (const char* planted : {"PLANTED", "dead:beef"}) {
        EXPECT_EQ(report.find(planted), std::string::npos) << planted;
    }
}

TEST(DiagnosticsReport, MissingValuesReadNone) {
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> log;
        const char* ending;
    };
    test::TempDir dir;
    const Case cases[] = {
        {"no log given", std::nullopt, "## Redacted Ollama Log Tail\nUnavailable"},
        {"a missing log", dir.file("absent.log"), "## Redacted Ollama Log Tail\nUnavailable"},
        {"an empty log", dir.write("empty.log", ""), "## Redacted Ollama Log Tail\nUnavailable"},
        {"a blank log", dir.write("blank.log", "\n \n"), "## Redacted Ollama Log Tail\n```\n\n```"},
    };
    for (const Case& c : cases) {
        DiagnosticsInputs in;
        in.selectedEngine = "Ollama";
        in.providerName = "";
        in.endpointHostOnly = " ";
        in.ollamaLogURL = c.log;
        std::string report = DiagnosticsExporter::generateReport(in, fixedNow);
        EXPECT_NE(report.find("Cloud Provider: None\nEndpoint Host: None\n"), std::string::npos);
        EXPECT_NE(report.find("Installed Ollama Models: None\n"), std::string::npos);
        EXPECT_NE(report.find("Hardware RAM: 0.0 GB\n"), std::string::npos);
        ASSERT_GE(report.size(), std::string(c.ending).size()) << c.name;
        EXPECT_EQ(report.substr(report.size() - std::string(c.ending).size()), c.ending) << c.name;
    }
}

TEST(DiagnosticsReport, CountsChunksInTheDatabaseAndSkipsAFailingCount) {
    test::TempDir dir;
    SQLiteDatabase db(dir.file("vantorel.sqlite").string());
    VectorStore store(db);
    store.saveDocumentWithChunks(test::makeDocument("d1"),
                                 {test::makeChunk("d1", 0, "a"), test::makeChunk("d1", 1, "b")});
    store.saveDocumentWithChunks(test::makeDocument("d2"), {test::makeChunk("d2", 0, "c")});
    store.saveDocumentWithChunks(test::makeDocument("empty"), {});
    EXPECT_EQ(DiagnosticsExporter::countChunks(store, {"d1", "d2", "empty", "unknown"}), 3);

    sqlite3_progress_handler(
        db.rawHandle(), 1, [](void*) { return 1; }, nullptr);
    EXPECT_EQ(DiagnosticsExporter::countChunks(store, {"d1", "d2"}), 0);
    sqlite3_progress_handler(db.rawHandle(), 0, nullptr, nullptr);
}

TEST(DiagnosticsReport, WritesTheFileWholeOrNotAtAll) {
    test::TempDir dir;
    std::filesystem::path saved = dir.write("Vantorel-Diagnostics.txt", "an older report");
    DiagnosticsExporter::writeReport(saved, "# report\nline \xE2\x82\xAC");
    EXPECT_EQ(test::readFile(saved), "# report\nline \xE2\x82\xAC");

    // A folder that cannot be made, whoever runs the test: its parent is a plain file.
    std::filesystem::path blocker = dir.write("blocker", "a file");
    std::filesystem::path refused = blocker / "Vantorel-Diagnostics.txt";
    EXPECT_THROW(DiagnosticsExporter::writeReport(refused, "# report"), std::system_error);
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::filesystem::path>{"Vantorel-Diagnostics.txt", "blocker"}));
    EXPECT_EQ(test::readFile(blocker), "a file");
}

TEST(DiagnosticsReport, SystemVersionNamesTheKernelRelease) {
    std::string text = DiagnosticsExporter::systemVersionText();
    EXPECT_NE(text.find(", kernel "), std::string::npos) << text;
    EXPECT_FALSE(text.starts_with(", kernel")) << text;
}

} // namespace
} // namespace kestrova
