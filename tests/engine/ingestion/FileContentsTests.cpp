/*
 * Checks that FileContents::read gives back a file's exact bytes, gives nothing for a folder or a
 * missing path, and does not trust the size a file reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "KestrovaEngine/ingestion/FileContents.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
namespace fs = std::filesystem;

TEST(FileContents, ReadsEveryByteOfAFile) {
    test::TempDir dir;
    // The explicit length keeps the leading NUL: built from the pointer alone, the string would be
    // empty.
    std::string binary("\0\xFF\r\n\x7F", 5);
    std::string large(300'000, 'x');
    // A NUL far inside shows that neither reading nor comparing ends at one.
    large[123'456] = '\0';
    for (const std::string& bytes : {std::string(), binary, large}) {
        fs::path file = dir.write("f.txt", bytes);
        std::optional<std::string> read = FileContents::read(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, bytes);
    }
    fs::path corpusFile = fs::path(VANTOREL_CORPUS_DIR) / "README.md";
    EXPECT_EQ(FileContents::read(corpusFile), test::readFile(corpusFile));
}

TEST(FileContents, AFolderOrAMissingFileGivesNothing) {
    test::TempDir dir;
    EXPECT_FALSE(FileContents::read(dir.path()));
    EXPECT_FALSE(FileContents::read(dir.file("missing.txt")));
}

// A file whose size says nothing of its contents (a kernel file reports 0) is read to its end.
TEST(FileContents, ReadsPastTheSizeTheFileReports) {
    std::optional<std::string> status = FileContents::read("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Name:"), std::string::npos);
}
