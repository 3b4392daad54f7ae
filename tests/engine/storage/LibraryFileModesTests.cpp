// The library and the files SQLite keeps beside it are readable by their owner alone, whatever
// the umask, and a library an earlier version left readable to others is tightened on opening.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/FileMode.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Sets the process's umask for the test's length.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

void writeSomething(SQLiteDatabase& db) {
    VectorStore store(db);
    store.saveMatter(Matter("m-1", "Lease dispute", Date{1}, Date{1}));
}

void expectLibraryOwnerOnly(const std::filesystem::path& file) {
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        EXPECT_EQ(fileMode(file.string() + suffix), 0600) << suffix;
    }
}

} // namespace

TEST(LibraryFileModes, ANewLibraryAndItsLogAreOwnerOnlyWhateverTheUmask) {
    const Umask open(0);
    TempDir dir;
    const auto file = dir.file("vantorel.sqlite");
    SQLiteDatabase db(file.string());
    writeSomething(db);
    expectLibraryOwnerOnly(file);
}

TEST(LibraryFileModes, AnExistingLibraryReadableByOthersIsTightenedOnOpening) {
    const Umask open(0);
    TempDir dir;
    const auto file = dir.file("vantorel.sqlite");
    {
        SQLiteDatabase db(file.string());
        writeSomething(db);
        // Left open with its log, as after a crash, and world-readable as an earlier version
        // made it; a journal of an interrupted rollback-mode write beside it.
        for (const std::string suffix : {"", "-wal", "-shm"}) {
            std::filesystem::permissions(file.string() + suffix, std::filesystem::perms(0644));
        }
        std::ofstream(file.string() + "-journal").put('\0');
        std::filesystem::permissions(file.string() + "-journal", std::filesystem::perms(0666));
        SQLiteDatabase reopened(file.string());
        expectLibraryOwnerOnly(file);
        const int journal = fileMode(file.string() + "-journal");
        EXPECT_TRUE(journal == 0600 || journal == -1) << journal;
    }
    EXPECT_EQ(fileMode(file), 0600);
}

TEST(LibraryFileModes, AnInMemoryLibraryLeavesNoFileOfItsName) {
    SQLiteDatabase db(":memory:");
    EXPECT_FALSE(std::filesystem::exists(":memory:"));
}
