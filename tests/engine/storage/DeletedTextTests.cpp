// What is deleted is gone from the disk: after a document, a Matter or a chat is deleted and the
// purge has run, none of its words is left in the library file or its write-ahead log, neither
// in the rows nor in the full-text index, while the library is open and after it is closed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Words no other record holds. The index stores a word after the letters it shares with the
// word before it, so its tail is looked for too ("q" is shared with "quarterly").
const std::string memoWord = "qzvmemoxylorb";
const std::string chatWord = "qzvchatpelorb";

std::string tailOf(const std::string& word) {
    return word.substr(1);
}

std::string fileBytes(const std::filesystem::path& path) {
    return std::filesystem::exists(path) ? readFile(path) : std::string();
}

// Which of the words the file or its write-ahead log still holds, as `grep -a` would find them.
std::vector<std::string> wordsOnDisk(const std::filesystem::path& file) {
    const std::string bytes = fileBytes(file) + "\n" + fileBytes(file.string() + "-wal");
    std::vector<std::string> found;
    for (const std::string& word : {memoWord, chatWord}) {
        if (bytes.find(tailOf(word)) != std::string::npos) {
            found.push_back(word);
        }
    }
    return found;
}

std::string passage(int n, const std::string& extra = "") {
    return "The quarterly lease review " + std::to_string(n) +
           " covers notice periods, rent escalation and the landlord's repair duties " + extra;
}

// Several imports, each its own segment of the full-text index; the memo sits between others.
void writeLibrary(VectorStore& store) {
    store.saveMatter(Matter("m-memo", "Privileged", Date{1}, Date{1}));
    auto import = [&](const std::string& id, const std::string& matter, const std::string& extra) {
        store.saveDocument(makeDocument(id, matter));
        std::vector<DocumentChunk> chunks;
        for (int i = 0; i < 40; ++i) {
            chunks.push_back(makeChunk(id, i, passage(i, i % 7 == 3 ? extra : "")));
        }
        store.saveChunks(chunks);
    };
    import("lease-a", "general", "harbour");
    import("memo", "m-memo", memoWord + " counsel advised settlement");
    import("lease-b", "general", "harbour");
    store.saveChatSession(
        ChatSession("s-memo", "Memo", {"memo"}, "ollama:qwen3", true, "m-memo", Date{5}, Date{5}));
    store.saveChatMessage(ChatMessage("msg-1", "s-memo", ChatMessage::Role::user,
                                      "Does " + chatWord + " apply?", std::nullopt, {}, Date{6}));
}

struct DeleteCase {
    const char* name;
    std::function<void(VectorStore&)> remove;
    std::vector<std::string> gone;
};

} // namespace

TEST(DeletedText, NoWordOfWhatWasDeletedStaysInTheFileOrItsLog) {
    const std::vector<DeleteCase> cases = {
        {"document", [](VectorStore& s) { s.deleteDocument("memo"); }, {memoWord}},
        {"Matter", [](VectorStore& s) { s.deleteMatter("m-memo"); }, {memoWord, chatWord}},
        {"chat", [](VectorStore& s) { s.deleteChatSession("s-memo"); }, {chatWord}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.file("vantorel.sqlite");
        {
            SQLiteDatabase db(file.string());
            VectorStore store(db);
            writeLibrary(store);
            // Written through to the main file as well as the log, as a long session would.
            db.execute("PRAGMA wal_checkpoint(PASSIVE);");
            ASSERT_EQ(wordsOnDisk(file), (std::vector<std::string>{memoWord, chatWord}));

            c.remove(store);
            store.purgeDeletedText();
            for (const std::string& word : wordsOnDisk(file)) {
                EXPECT_TRUE(std::find(c.gone.begin(), c.gone.end(), word) == c.gone.end())
                    << word << " still readable while the library is open";
            }
            // The index is whole and still finds what was kept.
            EXPECT_NO_THROW(
                db.execute("INSERT INTO chunks_fts(chunks_fts) VALUES('integrity-check');"));
            EXPECT_EQ(store.searchFTS("harbour", {}, std::nullopt, 50).size(), 12u);
            EXPECT_EQ(store.searchFTS(memoWord, {}, std::nullopt, 50).empty(),
                      c.gone.front() == memoWord);
        }
        for (const std::string& word : wordsOnDisk(file)) {
            EXPECT_TRUE(std::find(c.gone.begin(), c.gone.end(), word) == c.gone.end())
                << word << " still readable after closing";
        }
    }
}

TEST(DeletedText, APurgeWithNothingDeletedLeavesTheIndexAsItWas) {
    TempDir dir;
    SQLiteDatabase db(dir.file("vantorel.sqlite").string());
    VectorStore store(db);
    writeLibrary(store);
    store.deleteDocument("no-such-document");
    const std::int64_t indexRows = queryInt(db, "SELECT count(*) FROM chunks_fts_data;");
    EXPECT_FALSE(store.purgeDeletedTextStep());
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chunks_fts_data;"), indexRows);
    EXPECT_EQ(std::filesystem::file_size(dir.file("vantorel.sqlite-wal")), 0u);
}
