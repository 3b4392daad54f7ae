// The first start after the rename: the earlier database is copied into place, including the
// rows still in its write-ahead log, and an existing database is never replaced.
#include "KestrovaApp/state/DatabaseLocation.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/TempDir.h"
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

    // A copy that fails creates no library: the start runs on temporary storage and says so,
    // and the next start copies again. Before, an empty library took the file's place, so the
    // earlier one was never copied and its chats and documents seemed gone without a word.
    void aFailedCopyIsTriedAgainAtTheNextStart_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("cause");
        // Another program holds the earlier library (an older version still running); the
        // start does not wait for it.
        QTest::newRow("locked by another program") << true << "database is locked";
        QTest::newRow("not a database") << false << "file is not a database";
    }
    void aFailedCopyIsTriedAgainAtTheNextStart() {
        QFETCH(bool, locked);
        QFETCH(QString, cause);
        const auto earlier = earlierDatabaseFile(support());
        std::filesystem::create_directories(earlier.parent_path());
        std::unique_ptr<kestrova::SQLiteDatabase> holder;
        if (locked) {
            {
                kestrova::SQLiteDatabase old(earlier.string());
                kestrova::VectorStore(old).saveChatSession(sessionIn("general", "Old"));
                // A rollback journal, so one open write transaction locks out every reader.
                old.execute("PRAGMA journal_mode = DELETE;");
            }
            holder = std::make_unique<kestrova::SQLiteDatabase>(earlier.string());
            holder->execute("PRAGMA journal_mode = DELETE;");
            holder->execute("BEGIN EXCLUSIVE TRANSACTION;");
        } else {
            std::ofstream(earlier) << "not a database at all, just text that is long enough to read";
        }
        const std::string earlierBytes = kestrova::test::readFile(earlier);

        AppState& state = build();
        const QString expected = "Could not copy the earlier library at " +
                                 QString::fromStdString(earlier.string()) + " (";
        QVERIFY2(state.errorMessage().startsWith(expected), qPrintable(state.errorMessage()));
        QVERIFY2(state.errorMessage().contains(cause), qPrintable(state.errorMessage()));
        QVERIFY(state.errorMessage().endsWith(
            "using temporary in-memory storage. The copy will be tried again at the next start."));
        QCOMPARE(state.persistenceWarningMessage().value_or(""), state.errorMessage().toStdString());
        state.createSession("New Chat", QStringList{}, QString(), true);
        state.waitForPendingWrites();
        m_fixture->destroy();
        QVERIFY(!std::filesystem::exists(databaseFile(support())));
        QCOMPARE(kestrova::test::readFile(earlier), earlierBytes);

        if (!locked) {
            return;
        }
        holder.reset();
        AppState& again = build();
        QVERIFY(!again.persistenceWarningMessage());
        QVERIFY(std::filesystem::exists(databaseFile(support())));
        QVERIFY(again.session("s-Old").has_value());
    }
};

VANTOREL_APP_TEST(DatabaseMigrationTest)
#include "DatabaseMigrationTest.moc"
