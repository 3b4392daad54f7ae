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

// Overwrites the table's root page (found in sqlite_schema) with bytes no page begins with.
void damageRootPage(const std::filesystem::path& file, const std::string& table) {
    const std::int64_t root =
        queryInteger(file, "SELECT rootpage FROM sqlite_schema WHERE name = '" + table + "';");
    const std::int64_t pageSize = queryInteger(file, "PRAGMA page_size;");
    QVERIFY2(root > 1 && pageSize > 0, table.c_str());
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp((root - 1) * pageSize);
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
    bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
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
        auto service = std::make_shared<kestrova::test::ScriptedInferenceService>("test-embedding");
        fixture.environment().inferenceService = service;
        fixture.environment().embeddingService = service;
        const auto file = fixture.databasePath();
        std::filesystem::create_directories(file.parent_path());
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
        damageRootPage(file, table.toStdString());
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
};

VANTOREL_APP_TEST(DamagedLibraryTest)
#include "DamagedLibraryTest.moc"
