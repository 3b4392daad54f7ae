/*
 * Checks that copyDatabaseFile() yields a complete database even while another connection has the
 * source open with rows still in the write-ahead log. The first test contrasts it with a plain
 * file copy and then copies the copy again; the second runs through failures and a stop request.
 * After each of those, the folder listing must equal the one taken before, so partial and
 * temporary files count as failures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;
namespace fs = std::filesystem;

namespace {

// Bare names of the direct entries, in a set: directory order is unspecified, and the set makes
// two listings comparable.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace

TEST(DatabaseCopy, TheCopyHoldsWhatIsStillInTheSourcesLog) {
    TempDir dir;
    const fs::path source = dir.file("kestrova.sqlite");
    // This connection has to outlive the copy. Closing the last connection folds the log into the
    // main file, and the test would then no longer cover rows held in the log.
    SQLiteDatabase writer(source.string());
    // The writer stays open and never checkpoints: every row below lives only in the log.
    writer.execute("PRAGMA wal_autocheckpoint = 0;");
    VectorStore store(writer);
    store.saveDocumentWithChunks(makeDocument("d1"), {makeChunk("d1", 0, "indemnity clause"),
                                                      makeChunk("d1", 1, "governing law")});
    // Guards the setup: with an empty log the comparison below would prove nothing.
    ASSERT_GT(fs::file_size(dir.file("kestrova.sqlite-wal")), 0u);

    // What a plain copy of the file would give.
    fs::copy_file(source, dir.file("plain.sqlite"));
    {
        // Opened under its new name, the copy has no log beside it, so the document is missing
        // although the file itself opens.
        SQLiteDatabase plain(dir.file("plain.sqlite").string());
        EXPECT_FALSE(VectorStore(plain).fetchDocument("d1"));
    }

    const fs::path destination = dir.file("vantorel.sqlite");
    SQLiteDatabase::copyDatabaseFile(source, destination);
    {
        SQLiteDatabase copied(destination.string());
        VectorStore copiedStore(copied);
        EXPECT_EQ(copiedStore.fetchDocument("d1"), makeDocument("d1"));
        EXPECT_EQ(copiedStore.fetchChunks("d1").size(), 2u);
        // The full-text index is looked up separately, since the rows could arrive without it.
        EXPECT_EQ(copiedStore.searchFTS("indemnity", {}, std::nullopt, 5).size(), 1u);
        EXPECT_EQ(queryRows(copied, "PRAGMA integrity_check;"), std::vector<std::string>{"ok"});
    }
    // A source closed cleanly, its log folded back into it, copies as well.
    SQLiteDatabase::copyDatabaseFile(destination, dir.file("again.sqlite"));
    {
        SQLiteDatabase again(dir.file("again.sqlite").string());
        EXPECT_EQ(VectorStore(again).fetchChunks("d1").size(), 2u);
    }
    // The source was only read, and its writer goes on.
    store.saveDocument(makeDocument("d2"));
    EXPECT_EQ(store.fetchAllDocuments().size(), 2u);
    // The copy works under a name holding ".copy-", and none of those may remain once it is done.
    for (const std::string& name : filesIn(dir.path())) {
        EXPECT_EQ(name.find(".copy-"), std::string::npos) << name;
    }
}

TEST(DatabaseCopy, AFailedCopyLeavesNothingBehind) {
    TempDir dir;
    // The inner scope closes the connection, so SQLite's -wal and -shm files are gone before the
    // folder is listed.
    const fs::path valid = dir.file("valid.sqlite");
    { SQLiteDatabase created(valid.string()); }
    // Not empty on purpose: SQLite takes an empty file for a new database, while this content is
    // rejected by its header.
    dir.write("notes.txt", std::string(8192, 'n'));
    dir.write("taken.sqlite", "keep me");
    // Taken after every fixture exists, as each case is compared with it.
    const std::set<std::string> before = filesIn(dir.path());

    std::stop_source stopped;
    // The stop is requested before the copy begins, so the outcome does not depend on timing.
    stopped.request_stop();
    struct Case {
        std::string name;
        fs::path source;
        fs::path destination;
        std::string descriptionHolds;
        // A default token has no stop state, so the other cases cannot be cancelled.
        std::stop_token stop = {};
    };
    const std::vector<Case> cases = {
        {"not a database", dir.file("notes.txt"), dir.file("copy.sqlite"), "not a database"},
        {"missing source", dir.file("absent.sqlite"), dir.file("copy.sqlite"), "unable to open"},
        {"destination taken", valid, dir.file("taken.sqlite"), "taken.sqlite already exists"},
        {"missing folder", valid, dir.file("absent/copy.sqlite"), "No such file or directory"},
        {"stopped", valid, dir.file("copy.sqlite"), "", stopped.get_token()},
    };
    for (const Case& c : cases) {
        try {
            SQLiteDatabase::copyDatabaseFile(c.source, c.destination, c.stop);
            // Records the failure without leaving the loop, so the folder check and the remaining
            // cases still run.
            ADD_FAILURE() << c.name << ": the copy should fail";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.domain(), "SQLiteDatabase") << c.name;
            EXPECT_EQ(e.code(), SQLiteDatabase::copyFailed) << c.name;
            EXPECT_TRUE(e.description().starts_with("Failed to copy database: ")) << c.name;
            EXPECT_NE(e.description().find(c.descriptionHolds), std::string::npos)
                << c.name << ": " << e.description();
        } catch (const CancellationError&) {
            EXPECT_EQ(c.name, "stopped");
        }
        EXPECT_EQ(filesIn(dir.path()), before) << c.name;
    }
    // The listings compare names alone; this shows that the existing file's content was not
    // overwritten either.
    EXPECT_EQ(readFile(dir.file("taken.sqlite")), "keep me");
}
