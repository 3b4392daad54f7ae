// The ordered writer over a real database file: a save queued after a delete never brings the
// deleted record back, nor a record of a deleted session or Matter.
#include "KestrovaApp/state/StoreWriter.h"
#include "tests/app/support/AppTestMain.h"

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;

namespace {

const kestrova::Date at{100};

kestrova::ChatSession session(const std::string& id, const std::string& matterId) {
    return kestrova::ChatSession(id, "Chat", {}, "Ollama: qwen3:8b", true, matterId, at, at);
}
kestrova::Document document(const std::string& id, const std::string& matterId) {
    return kestrova::Document(id, id + ".txt", "/tmp/" + id + ".txt", "txt", std::nullopt, 1, "hash", 1,
                              matterId, at, at);
}

} // namespace

class StoreWriterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesAfterADeleteDoNotBringItBack_data() {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("stored");
        QTest::newRow("session, then the session") << "session s1" << "session s1" << false;
        QTest::newRow("session, then its message") << "session s1" << "message s1" << false;
        QTest::newRow("session, then another session") << "session s1" << "session s2" << true;
        QTest::newRow("document, then the document") << "document d1" << "document d1" << false;
        QTest::newRow("Matter, then its session") << "matter m1" << "session s1" << false;
        QTest::newRow("Matter, then its document") << "matter m1" << "document d1" << false;
        QTest::newRow("Matter, then the Matter") << "matter m1" << "matter m1" << false;
        QTest::newRow("Matter, then a session elsewhere") << "matter m1" << "session s3" << true;
    }
    void savesAfterADeleteDoNotBringItBack() {
        QFETCH(QString, deleted);
        QFETCH(QString, saved);
        QFETCH(bool, stored);
        QTemporaryDir folder;
        kestrova::SQLiteDatabase database((folder.path() + "/store.sqlite").toStdString());
        kestrova::VectorStore store(database);
        QObject context;
        QStringList failures;
        StoreWriter writer("test.store", &store, &context, [&](const QString& text) { failures << text; });

        // Everything exists first: the Matter m1 with session s1 and document d1, session s2
        // and s3 in the general Matter.
        writer.saveMatter(kestrova::Matter("m1", "Case", at, at));
        writer.saveSession(session("s1", "m1"));
        writer.saveDocument(document("d1", "m1"));
        writer.waitForIdle();

        const auto [deletedKind, deletedId] = std::pair(deleted.section(' ', 0, 0), deleted.section(' ', 1).toStdString());
        if (deletedKind == "session") {
            writer.deleteSession(deletedId);
        } else if (deletedKind == "document") {
            writer.deleteDocument(deletedId);
        } else {
            writer.deleteMatter(deletedId);
        }
        const QString kind = saved.section(' ', 0, 0);
        const std::string id = saved.section(' ', 1).toStdString();
        const std::string matterOf = id == "s1" || id == "d1" ? "m1" : "general";
        if (kind == "session") {
            writer.saveSession(session(id, matterOf));
        } else if (kind == "message") {
            writer.saveMessage(kestrova::ChatMessage("msg", id, kestrova::ChatMessage::Role::user, "Hello",
                                                     std::nullopt, {}, at));
        } else if (kind == "document") {
            writer.saveDocument(document(id, matterOf));
        } else {
            writer.saveMatter(kestrova::Matter(id, "Case", at, at));
        }
        writer.waitForIdle();

        bool found = false;
        if (kind == "session") {
            for (const auto& s : store.fetchChatSessions()) {
                found = found || s.id == id;
            }
        } else if (kind == "message") {
            found = !store.fetchChatMessages(id).empty();
        } else if (kind == "document") {
            for (const auto& d : store.fetchAllDocuments()) {
                found = found || d.id == id;
            }
        } else {
            for (const auto& m : store.fetchMatters()) {
                found = found || m.id == id;
            }
        }
        QCOMPARE(found, stored);
        QCoreApplication::sendPostedEvents();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }
};

VANTOREL_APP_TEST(StoreWriterTest)
#include "StoreWriterTest.moc"
