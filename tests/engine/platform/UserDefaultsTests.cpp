#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/Json.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using kestrova::test::TempDir;

namespace {

void storeOneOfEach(UserDefaults& defaults) {
    defaults.setBool("flag", false);
    defaults.setInteger("count", 2);
    defaults.setDouble("ratio", 2.0);
    defaults.setString("name", "true");
    defaults.setData("blob", Bytes{0x00, 0xFF, 0x7B});
}

// Every typed read of every stored key: only the type it was stored with answers.
void expectTypesKeptApart(const UserDefaults& d) {
    EXPECT_EQ(d.boolValue("flag"), false);
    EXPECT_EQ(d.integerValue("flag"), std::nullopt);
    EXPECT_EQ(d.integerValue("count"), 2);
    EXPECT_EQ(d.doubleValue("count"), std::nullopt);
    EXPECT_EQ(d.boolValue("count"), std::nullopt);
    EXPECT_EQ(d.doubleValue("ratio"), 2.0);
    EXPECT_EQ(d.integerValue("ratio"), std::nullopt);
    EXPECT_EQ(d.stringValue("name"), "true");
    EXPECT_EQ(d.boolValue("name"), std::nullopt);
    EXPECT_EQ(d.dataValue("name"), std::nullopt);
    EXPECT_EQ(d.dataValue("blob"), (Bytes{0x00, 0xFF, 0x7B}));
    EXPECT_EQ(d.stringValue("blob"), std::nullopt);
    EXPECT_EQ(d.object("missing"), std::nullopt);
}

} // namespace

TEST(UserDefaults, InMemoryKeepsTypesApartAndReplacesAcrossTypes) {
    UserDefaults d;
    storeOneOfEach(d);
    expectTypesKeptApart(d);
    EXPECT_EQ(d.filePath(), std::nullopt);

    d.setString("count", "2");
    EXPECT_EQ(d.integerValue("count"), std::nullopt);
    EXPECT_EQ(d.stringValue("count"), "2");
    d.removeObject("count");
    d.removeObject("never-there");
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"blob", "flag", "name", "ratio"}));
}

TEST(UserDefaults, FileSurvivesReopeningWithEveryTypeIntact) {
    TempDir dir;
    auto file = dir.file("config/Vantorel/defaults.json");
    {
        UserDefaults d(file);
        storeOneOfEach(d);
        d.setInteger("big", INT64_MIN);
        d.setString("unicode", "Ünïcødé \"quoted\"\n");
    }
    UserDefaults reopened(file);
    expectTypesKeptApart(reopened);
    EXPECT_EQ(reopened.integerValue("big"), INT64_MIN);
    EXPECT_EQ(reopened.stringValue("unicode"), "Ünïcødé \"quoted\"\n");

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left beside the settings file.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(UserDefaults, EveryChangeIsOnDiskAtOnce) {
    TempDir dir;
    auto file = dir.file("defaults.json");
    UserDefaults d(file);
    d.setInteger("a", 1);
    EXPECT_EQ(UserDefaults(file).integerValue("a"), 1);
    d.removeObject("a");
    EXPECT_EQ(UserDefaults(file).object("a"), std::nullopt);
}

TEST(UserDefaults, UnreadableFileIsMovedAsideNotOverwritten) {
    TempDir dir;
    auto file = dir.write("defaults.json", "{ not json");
    UserDefaults d(file);
    EXPECT_TRUE(d.keys().empty());
    d.setBool("x", true);
    EXPECT_EQ(test::readFile(dir.file("defaults.json.unreadable")), "{ not json");
    EXPECT_EQ(UserDefaults(file).boolValue("x"), true);
}

TEST(UserDefaults, EntriesOfUnknownFormSurviveLaterWrites) {
    TempDir dir;
    auto file =
        dir.write("defaults.json",
                  R"({"future": {"type": "date", "value": 5}, "ok": {"type": "integer", "value": 3},
                              "wrong": {"type": "boolean", "value": "yes"}})");
    UserDefaults d(file);
    EXPECT_EQ(d.integerValue("ok"), 3);
    EXPECT_EQ(d.object("future"), std::nullopt);
    EXPECT_EQ(d.object("wrong"), std::nullopt);
    d.setInteger("ok", 4);
    json::Value written = json::parse(test::readFile(file));
    EXPECT_EQ(written["future"]["type"], "date");
    EXPECT_EQ(written["wrong"]["value"], "yes");
    EXPECT_EQ(written["ok"]["value"], 4);
}

TEST(UserDefaults, FailedWriteThrowsAndKeepsTheEarlierValue) {
    TempDir dir;
    // A folder where the file should be makes the rename fail.
    auto file = dir.file("defaults.json");
    UserDefaults d(file);
    d.setInteger("n", 1);
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "child");
    try {
        d.setInteger("n", 2);
        FAIL() << "expected a failure";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.domain(), "UserDefaults");
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.description().rfind("Failed to save settings: ", 0), 0u);
    }
    EXPECT_EQ(d.integerValue("n"), 1);

    UserDefaults memory;
    EXPECT_THROW(memory.setDouble("nan", std::nan("")), EngineError);
    EXPECT_EQ(memory.object("nan"), std::nullopt);
}

TEST(UserDefaults, ConcurrentWritersLoseNothing) {
    TempDir dir;
    auto file = dir.file("defaults.json");
    UserDefaults d(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&d, t] {
            for (int i = 0; i < 25; ++i) {
                d.setInteger("t" + std::to_string(t) + "." + std::to_string(i), i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.keys().size(), 100u);
    EXPECT_EQ(reopened.integerValue("t3.24"), 24);
}

TEST(UserDefaults, StandardPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(UserDefaults::standardFilePath(), "/tmp/xdg-test/Vantorel/defaults.json");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(UserDefaults::standardFilePath(),
              std::filesystem::path(std::getenv("HOME")) / ".config/Vantorel/defaults.json");
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}
