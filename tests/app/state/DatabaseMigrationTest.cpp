// The first start after the rename: the earlier database is copied into place, including the
// rows still in its write-ahead log, and an existing database is never replaced.
#include "KestrovaApp/state/DatabaseLocation.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/ScriptedInferenceService.h"

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QTest>

#include <fstream>

using namespace vantorel;
using namespace vantorel::test;

namespace {

kestrova::ChatSession sessionIn(const std::string& matterId, const std::string& title) {
    return kestrova::ChatSession("s-" + title, title, {}, "Ollama: qwen3:8b", true, matterId,
                                 kestrova::Date{100}, kestrova::Date{200});
}

} // namespace

class DatabaseMigrationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;

    std::filesystem::path support() const { return *m_fixture->environment().supportFolder; }
    AppState& build() {
        auto service = std::make_shared<kestrova::test::ScriptedInferenceService>("test-embedding");
        m_fixture->environment().inferenceService = service;
        m_fixture->environment().embeddingService = service;
        return m_fixture->build();
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AppStateFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void rowsStillInTheEarlierLogComeAlong() {
        const auto earlier = earlierDatabaseFile(support());
        std::filesystem::create_directories(earlier.parent_path());
        // The earlier database stays open while the application starts: its last rows are only
        // in the write-ahead log, not yet in the main file.
        kestrova::SQLiteDatabase open(earlier.string());
        kestrova::VectorStore store(open);
        store.saveMatter(kestrova::Matter("m-lease", "Lease dispute", kestrova::Date{1}, kestrova::Date{1}));
        store.saveChatSession(sessionIn("m-lease", "Terms"));
        store.saveChatMessage(kestrova::ChatMessage("msg-1", "s-Terms", kestrova::ChatMessage::Role::user,
                                                    "When does the lease end?", std::nullopt, {},
                                                    kestrova::Date{150}));
        QVERIFY(std::filesystem::file_size(earlier.string() + "-wal") > 0);

        AppState& state = build();
        QVERIFY(std::filesystem::exists(databaseFile(support())));
        QVERIFY(state.session("s-Terms").has_value());
        QCOMPARE(state.messages("s-Terms").size(), std::size_t(1));
        QCOMPARE(state.messages("s-Terms").front().content, std::string("When does the lease end?"));
        QCOMPARE(state.activeMatterId(), QString("m-lease"));
        QVERIFY(std::filesystem::exists(earlier));
    }

    void anExistingDatabaseIsNeverReplaced() {
        const auto earlier = earlierDatabaseFile(support());
        std::filesystem::create_directories(earlier.parent_path());
        std::filesystem::create_directories(databaseFile(support()).parent_path());
        {
            kestrova::SQLiteDatabase old(earlier.string());
            kestrova::VectorStore(old).saveChatSession(sessionIn("general", "Old"));
            kestrova::SQLiteDatabase current(databaseFile(support()).string());
            kestrova::VectorStore(current).saveChatSession(sessionIn("general", "Current"));
        }
        AppState& state = build();
        QVERIFY(state.session("s-Current").has_value());
        QVERIFY(!state.session("s-Old").has_value());
    }

    void anUnreadableEarlierFileIsLeftWhereItIs() {
        const auto earlier = earlierDatabaseFile(support());
        std::filesystem::create_directories(earlier.parent_path());
        std::ofstream(earlier) << "not a database at all, just text that is long enough to read";
        AppState& state = build();
        QVERIFY(state.persistenceWarningMessage() == std::nullopt);
        QCOMPARE(state.sessionList().size(), std::size_t(1));
        QCOMPARE(state.sessionList().front().title, std::string("New Chat"));
        QVERIFY(std::filesystem::exists(earlier));
    }
};

VANTOREL_APP_TEST(DatabaseMigrationTest)
#include "DatabaseMigrationTest.moc"
