// The library on disk is the owner's alone, and what the user deletes is gone from it: once a
// document and a Matter are deleted and the application has quit, none of their words is left
// in the library file or its write-ahead log.
#include "KestrovaApp/state/DatabaseLocation.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/support/FileMode.h"
#include "tests/support/TempDir.h"

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::test::fileMode;

namespace {

// Words nothing else holds; the full-text index may keep a word after its first letter only.
const std::string documentWord = "qzvleasememorb";
const std::string matterWord = "qzvmatterquorb";

// Joins the library file and its log, where either exists, and looks for the word without its
// first letter: "qzvleasememorb" is searched for as "zvleasememorb". A file that isn't there adds
// nothing, so false also comes back when neither exists; a check for absence needs a second check
// that finds something.
bool onDisk(const std::filesystem::path& file, const std::string& word) {
    std::string bytes;
    for (const std::string suffix : {"", "-wal"}) {
        if (std::filesystem::exists(file.string() + suffix)) {
            bytes += kestrova::test::readFile(file.string() + suffix);
        }
    }
    return bytes.find(word.substr(1)) != std::string::npos;
}

// Saves a document, then twenty chunks for it with ids such as "memo-0" to "memo-19". The word
// goes into chunk 7 alone, at the end of its text: "Counsel reviewed the quarterly lease terms 7
// qzvleasememorb".
void importInto(kestrova::VectorStore& store, const std::string& id, const std::string& matterId,
                const std::string& word) {
    store.saveDocument(kestrova::Document(id, "Memo " + id, "/files/" + id + ".txt", "txt",
                                          std::nullopt, 100, std::string(64, 'a'), 1, matterId,
                                          kestrova::Date{1}, kestrova::Date{1}));
    std::vector<kestrova::DocumentChunk> chunks;
    for (int i = 0; i < 20; ++i) {
        chunks.emplace_back(id + "-" + std::to_string(i), id, i,
                            "Counsel reviewed the quarterly lease terms " + std::to_string(i) +
                                (i == 7 ? " " + word : ""),
                            10, kestrova::SemanticAnchor::page(1), std::nullopt, "test-embedding",
                            kestrova::Date{2});
    }
    store.saveChunks(chunks);
}

} // namespace

// Each test gets a new ScriptedAppState, but the application state itself starts only at build().
// That lets a test lay down library files at the path library() gives before the application first
// opens them.
class LibraryPrivacyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    std::filesystem::path library() const {
        return databaseFile(*m_app->fixture().environment().supportFolder);
    }
    AppState& build() { return m_app->build(); }

private Q_SLOTS:
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    void aLibraryLeftReadableToOthersBecomesTheOwnersAlone() {
        // Both libraries as an earlier version left them: readable to every local user.
        const auto earlier = earlierDatabaseFile(*m_app->fixture().environment().supportFolder);
        for (const auto& file : {library(), earlier}) {
            std::filesystem::create_directories(file.parent_path());
            { kestrova::SQLiteDatabase made(file.string()); }
            // The file must exist before its mode can be set. Starting from 0755 and 0644, the
            // 0700 and 0600 found later can only come from build().
            std::filesystem::permissions(file.parent_path(), std::filesystem::perms(0755));
            std::filesystem::permissions(file, std::filesystem::perms(0644));
        }
        build();
        QCOMPARE(fileMode(library().parent_path()), 0700);
        QCOMPARE(fileMode(library()), 0600);
        // The log is checked while the state is still up, since SQLite normally removes it when
        // the last connection closes.
        QCOMPARE(fileMode(library().string() + "-wal"), 0600);
        QCOMPARE(fileMode(earlier), 0600);
    }

    void aNewLibraryIsTheOwnersAloneWhateverTheUmask() {
        // With a mask of 0 no permission bits are held back, so narrow modes must come from the
        // application. The mask belongs to the whole process, and a failing QCOMPARE returns at
        // once, so the old one is put back before the checks.
        const mode_t previous = ::umask(0);
        build();
        ::umask(previous);
        QCOMPARE(fileMode(library().parent_path()), 0700);
        QCOMPARE(fileMode(library()), 0600);
    }

    void deletedDocumentsAndMattersLeaveNoWordAfterQuitting() {
        std::filesystem::create_directories(library().parent_path());
        {
            // The inner block closes this connection before the application opens the same file.
            kestrova::SQLiteDatabase db(library().string());
            kestrova::VectorStore store(db);
            store.saveMatter(
                kestrova::Matter("m-memo", "Privileged", kestrova::Date{1}, kestrova::Date{1}));
            importInto(store, "lease", "general", "harbourage");
            importInto(store, "memo", "general", documentWord);
            importInto(store, "advice", "m-memo", matterWord);
        }
        // Both words must be found first, or their absence at the end would prove nothing.
        QVERIFY(onDisk(library(), documentWord));
        QVERIFY(onDisk(library(), matterWord));

        AppState& state = build();
        state.deleteDocument("memo");
        // The document "advice" is never deleted by its own id; its word has to go with the
        // Matter.
        state.deleteMatter("m-memo");
        m_app->fixture().destroy();

        QVERIFY(!onDisk(library(), documentWord));
        QVERIFY(!onDisk(library(), matterWord));
        // The kept document's word shows that the file is still there and readable, so the two
        // absences above are real.
        QVERIFY(onDisk(library(), "harbourage"));
    }
};

VANTOREL_APP_TEST(LibraryPrivacyTest)
#include "LibraryPrivacyTest.moc"
