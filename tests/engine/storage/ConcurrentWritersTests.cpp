#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "KestrovaEngine/platform/EngineError.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

constexpr int kDocumentsPerWriter = 40;
constexpr int kChunksPerDocument = 3;

// A child process that waits at `start` until the parent lets every writer go at once, then
// imports its documents through a connection of its own. Its exit status says whether every
// write succeeded; the first failure's text goes to `report`.
[[noreturn]] void runWriter(const std::string& path, const std::string& name, int start,
                            int report) {
    char go = 0;
    (void)!read(start, &go, 1);
    int status = 0;
    try {
        SQLiteDatabase db(path);
        VectorStore store(db);
        for (int i = 0; i < kDocumentsPerWriter; ++i) {
            const std::string id = name + "-" + std::to_string(i);
            store.saveDocument(makeDocument(id));
            std::vector<DocumentChunk> chunks;
            for (int c = 0; c < kChunksPerDocument; ++c) {
                chunks.push_back(makeChunk(id, c, "clause " + std::to_string(c) + " of " + id,
                                           std::vector<float>{1, float(i), float(c)}));
            }
            store.saveChunks(chunks);
        }
    } catch (...) {
        const std::string text = describeException(std::current_exception());
        (void)!write(report, text.data(), text.size());
        status = 1;
    }
    // No test framework, no exit handlers, no leak report in the copy of the test process.
    _exit(status);
}

struct Writer {
    pid_t pid = -1;
    int report = -1;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

} // namespace

// Two processes importing into one library at once: a write transaction that had read before
// it wrote found the other process's write in the way and failed at once, leaving a document
// without chunks. Each waits for the other now, up to the busy timeout.
TEST(ConcurrentWriters, TwoProcessesImportingIntoOneLibraryLoseNothing) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite").string();
    { SQLiteDatabase created(path); } // the schema exists before the writers race

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<Writer> writers;
    for (const char* name : {"first", "second"}) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            close(report[0]);
            runWriter(path, name, start[0], report[1]);
        }
        close(report[1]);
        writers.push_back({pid, report[0]});
    }
    close(start[0]);
    close(start[1]); // every writer's read returns now

    for (const Writer& writer : writers) {
        const std::string failure = readAll(writer.report);
        int status = 0;
        ASSERT_EQ(waitpid(writer.pid, &status, 0), writer.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << failure;
    }

    SQLiteDatabase db(path);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM documents;"), 2 * kDocumentsPerWriter);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM document_chunks;"),
              2 * kDocumentsPerWriter * kChunksPerDocument);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chunks_fts;"),
              2 * kDocumentsPerWriter * kChunksPerDocument);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM documents d WHERE NOT EXISTS (SELECT 1 FROM "
                           "document_chunks c WHERE c.document_id = d.id);"),
              0);
}
