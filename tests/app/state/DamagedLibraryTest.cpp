// A library file with a damaged page: the start says so and where the file is, runs on
// temporary storage, and never writes into the file, whichever table the damage is in.
#include "KestrovaApp/state/DatabaseLocation.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/ScriptedInferenceService.h"
#include "tests/support/TempDir.h"

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <sqlite3.h>

#include <QTest>

#include <fstream>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// One integer a query gives, read without the application's own layer.
std::int64_t queryInteger(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return value;
}

// Overwrites the page the query names with bytes no page begins with.
void damagePage(const std::filesystem::path& file, const std::string& pageQuery) {
    const std::int64_t page = queryInteger(file, pageQuery);
    const std::int64_t pageSize = queryInteger(file, "PRAGMA page_size;");
    QVERIFY2(page > 1 && pageSize > 0, pageQuery.c_str());
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp((page - 1) * pageSize);
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
    bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// A fixture over a library file the test writes itself, with scripted services.
std::filesystem::path prepare(AppStateFixture& fixture) {
    auto service = std::make_shared<kestrova::test::ScriptedInferenceService>("test-embedding");
    fixture.environment().inferenceService = service;
    fixture.environment().embeddingService = service;
    std::filesystem::create_directories(fixture.databasePath().parent_path());
    return fixture.databasePath();
}

} // namespace

class DamagedLibraryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDamagedFileIsNamedAndLeftAlone_data() {
        QTest::addColumn<QString>("table");
        // The Matters are read while the file is opened: that start names the failure to open.
        QTest::addColumn<bool>("failsAtOpen");
        QTest::newRow("documents") << "documents" << false;
        QTest::newRow("chats") << "chat_sessions" << false;
        QTest::newRow("messages") << "chat_messages" << false;
        QTest::newRow("Matters") << "matters" << true;
    }
    void theDamagedFileIsNamedAndLeftAlone() {
        QFETCH(QString, table);
        QFETCH(bool, failsAtOpen);
        AppStateFixture fixture;
        const auto file = prepare(fixture);
        {
            kestrova::SQLiteDatabase database(file.string());
            kestrova::VectorStore store(database);
            const kestrova::Date at{100};
            store.saveMatter(kestrova::Matter("m-lease", "Harbor Lease", at, at));
            store.saveDocument(kestrova::Document("d-lease", "Lease.pdf", "/tmp/Lease.pdf", "pdf",
                                                  std::nullopt, 1000, "hash", 3, "m-lease", at,
                                                  at));
            store.saveChatSession(kestrova::ChatSession("s-terms", "Terms", {"d-lease"},
                                                        "Ollama: qwen3:8b", true, "m-lease", at, at));
            store.saveChatMessage(kestrova::ChatMessage("msg-1", "s-terms",
                                                        kestrova::ChatMessage::Role::user,
                                                        "When does the lease end?", std::nullopt,
                                                        {}, at));
        }
        damagePage(file, "SELECT rootpage FROM sqlite_schema WHERE name = '" +
                             table.toStdString() + "';");
        const std::string damaged = kestrova::test::readFile(file);

        AppState& state = fixture.build();
        if (failsAtOpen) {
            QCOMPARE(state.errorMessage(), QString("Could not open local database (database disk "
                                                   "image is malformed); using temporary "
                                                   "in-memory storage."));
        } else {
            const QString banner = state.errorMessage();
            QVERIFY2(banner.startsWith("Could not read the library at " +
                                       QString::fromStdString(file.string()) + " ("),
                     qPrintable(banner));
            QVERIFY2(banner.contains("database disk image is malformed"), qPrintable(banner));
            QVERIFY(banner.endsWith(
                "). The file is left unchanged; using temporary in-memory storage."));
        }
        QCOMPARE(kestrova::test::readFile(file), damaged);

        // What the user does next goes to the temporary storage, never into the file.
        state.createSession("New Chat", QStringList{}, QString(), true);
        state.createMatter(QString("Second Matter"), false);
        state.waitForPendingWrites();
        QVERIFY(!state.session("s-terms"));
        fixture.destroy();
        QCOMPARE(kestrova::test::readFile(file), damaged);
    }

    // The chat the start shows reads well, but another chat's long message lies on a damaged
    // page: that is found while the other chats are read after the start, and from then on
    // nothing at all is written, not even what the user did before it was found.
    void damageFoundAfterTheStartStopsEveryWrite() {
        AppStateFixture fixture;
        const auto file = prepare(fixture);
        {
            kestrova::SQLiteDatabase database(file.string());
            kestrova::VectorStore store(database);
            store.saveChatSession(kestrova::ChatSession("s-old", "Old", {}, "Ollama: qwen3:8b",
                                                        true, "general", kestrova::Date{10},
                                                        kestrova::Date{10}));
            store.saveChatMessage(kestrova::ChatMessage("msg-long", "s-old",
                                                        kestrova::ChatMessage::Role::assistant,
                                                        std::string(20000, 'w'), std::nullopt, {},
                                                        kestrova::Date{11}));
            store.saveChatSession(kestrova::ChatSession("s-new", "New", {}, "Ollama: qwen3:8b",
                                                        true, "general", kestrova::Date{20},
                                                        kestrova::Date{20}));
            store.saveChatMessage(kestrova::ChatMessage("msg-new", "s-new",
                                                        kestrova::ChatMessage::Role::user, "Hello",
                                                        std::nullopt, {}, kestrova::Date{21}));
        }
        // A page of the long message's text, read only when that message is.
        damagePage(file, "SELECT pageno FROM dbstat WHERE name = 'chat_messages' AND pagetype = "
                         "'overflow' ORDER BY pageno LIMIT 1;");
        const std::string damaged = kestrova::test::readFile(file);

        AppState& state = fixture.build();
        QCOMPARE(state.selectedSessionId(), QString("s-new"));
        QCOMPARE(state.messages("s-new").size(), std::size_t(1));
        // Done before the damage is known.
        state.createSession("New Chat", QStringList{}, QString(), true);
        QTRY_VERIFY(state.errorMessage().endsWith(
            "). The file is left unchanged; nothing more is saved to it."));
        QVERIFY2(state.errorMessage().startsWith("Could not read the library at " +
                                                 QString::fromStdString(file.string()) + " ("),
                 qPrintable(state.errorMessage()));
        state.createMatter(QString("Second Matter"), false);
        state.waitForPendingWrites();
        fixture.destroy();
        QCOMPARE(kestrova::test::readFile(file), damaged);
    }
};

VANTOREL_APP_TEST(DamagedLibraryTest)
#include "DamagedLibraryTest.moc"
