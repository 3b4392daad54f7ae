// The first read of an imported file: its content hash, and the reason it cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>
#include <string>

#include <sys/stat.h>

#include "KestrovaEngine/ingestion/ImportedFile.h"
#include "KestrovaEngine/ingestion/UnreadableFileError.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "tests/support/TempDir.h"
#include "tests/support/Thrown.h"

using namespace kestrova;
namespace fs = std::filesystem;

TEST(ImportedFile, HashesTheBytesAndTellsWhyAFileCannotBeRead) {
    test::TempDir dir;
    // Larger than one read block, so the blocks are joined in order.
    const std::string large(200'000, 'a');
    // The expected strings are SHA-256 digests in lower-case hex. An empty file has a digest as
    // well; it is not treated as a file without contents to hash.
    EXPECT_EQ(ImportedFile::contentHash(dir.write("abc.txt", "abc"), {}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ImportedFile::contentHash(dir.write("empty.txt", ""), {}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A digest of 32 bytes makes 64 hex digits.
    EXPECT_EQ(ImportedFile::contentHash(dir.write("large.txt", large), {})->size(), 64u);
    // A folder gives no hash and no error, unlike the cases below, which throw.
    fs::create_directories(dir.file("Memo.rtfd"));
    EXPECT_EQ(ImportedFile::contentHash(dir.file("Memo.rtfd"), {}), std::nullopt);

    // The target is never created, so the link itself exists but following it fails as for a
    // missing file.
    fs::create_symlink(dir.file("moved.txt"), dir.file("link.txt"));
    // A plain open of a FIFO for reading waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
    struct Case {
        fs::path file;
        std::string reason;
    };
    // abc.txt was written above as a file, so a path beneath it cannot be resolved. "Not a regular
    // file" is the one reason that is not a system error text.
    const Case cases[] = {
        {dir.file("gone.txt"), "No such file or directory"},
        {dir.file("link.txt"), "No such file or directory"},
        {dir.file("abc.txt") / "inner.txt", "Not a directory"},
        {dir.file("pipe.txt"), "Not a regular file"},
    };
    for (const Case& c : cases) {
        std::optional<UnreadableFileError> error =
            test::thrownError<UnreadableFileError>([&] { ImportedFile::contentHash(c.file, {}); });
        ASSERT_TRUE(error) << c.file;
        EXPECT_EQ(*error, UnreadableFileError::unreadable(c.file, c.reason));
        EXPECT_EQ(error->errorDescription(),
                  "'" + c.file.filename().string() + "' could not be read: " + c.reason + ".");
    }

    std::stop_source stop;
    // Stopped before the call, so even a file of three bytes that hashed well above must end in
    // CancellationError.
    stop.request_stop();
    EXPECT_THROW(ImportedFile::contentHash(dir.file("abc.txt"), stop.get_token()),
                 CancellationError);
}
