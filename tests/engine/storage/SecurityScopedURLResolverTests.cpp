// Resolving documents to file locations over real files: bookmarks that resolve, go stale or
// break, the fallback to the stored path, and the open/close pairing of access.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "KestrovaEngine/platform/SecurityScope.h"
#include "KestrovaEngine/storage/SecurityScopedURLResolver.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using Resolver = SecurityScopedURLResolver;

// Only the path and the bookmark vary between tests; the other fields are fixed filler. Without a
// second argument the document has no bookmark at all, which is not the same as one with no bytes.
Document documentAt(const std::string& filePath, std::optional<Bytes> bookmark = std::nullopt) {
    Document document;
    document.id = "7C1A6E2B-0D4F-4B8E-9A51-3E2F1D0C9B87";
    document.title = "Lease";
    document.filePath = filePath;
    document.fileType = "pdf";
    document.securityBookmark = std::move(bookmark);
    document.matterId = "general";
    return document;
}

// Replaces the file at path by a new file renamed over it, as editors save.
void replaceByRename(const test::TempDir& dir, const fs::path& path) {
    // The new file is written in the test's directory first, so the rename puts it in place of the
    // old one in a single step. The path stays the same, but a different file now stands there.
    const fs::path fresh = dir.write("replacement.tmp", "saved again");
    fs::rename(fresh, path);
}

// The open count is static and not tied to one resolver, so each test measures the change from its
// own start instead of assuming that it begins at 0.
class SecurityScopedURLResolverTest : public ::testing::Test {
protected:
    void SetUp() override { m_openAtStart = SecurityScope::openAccessCount(); }
    // Accesses this test opened and has not closed.
    std::int64_t openAccesses() const { return SecurityScope::openAccessCount() - m_openAtStart; }

    test::TempDir m_dir;

private:
    std::int64_t m_openAtStart = 0;
};

TEST_F(SecurityScopedURLResolverTest, FreshBookmarkResolvesToItsFileWithoutRefresh) {
    const fs::path file = m_dir.write("lease.pdf", "%PDF-1.7");
    const auto bookmark = Resolver::makeBookmark(file);
    ASSERT_TRUE(bookmark);

    // The stored path is out of date; the bookmark still names the file.
    auto resolved =
        Resolver::resolveURLAndRefreshIfNeeded(documentAt("/old/place/lease.pdf", bookmark));
    // The result can only have come from the bookmark, as the stored path names another place.
    EXPECT_EQ(resolved.url, file);
    EXPECT_FALSE(resolved.refreshedBookmark);
    // Resolving already opens the access; the caller has to end it with stopAccessing.
    EXPECT_EQ(openAccesses(), 1);
    resolved.stopAccessing();
    EXPECT_EQ(openAccesses(), 0);
}

TEST_F(SecurityScopedURLResolverTest, RelativePathsBecomeAbsolute) {
    const fs::path file = m_dir.write("notes.md", "# Notes");
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // because a failing ASSERT returns from the test and would leave later tests in the wrong
    // directory.
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.path());
    const auto bookmark = Resolver::makeBookmark("notes.md");
    const auto fromPath = Resolver::resolveURL(documentAt("notes.md"));
    fs::current_path(previous);

    ASSERT_TRUE(bookmark);
    EXPECT_EQ(fromPath.url, file);
    // The stored path is empty and the working directory is restored, so the bookmark itself must
    // hold the absolute path.
    const auto fromBookmark = Resolver::resolveURL(documentAt("", bookmark));
    EXPECT_EQ(fromBookmark.url, file);
    fromPath.stopAccessing();
    fromBookmark.stopAccessing();
}

TEST_F(SecurityScopedURLResolverTest, NoBookmarkIsMadeForWhatCannotBeReached) {
    EXPECT_FALSE(Resolver::makeBookmark(m_dir.file("missing.pdf")));
    EXPECT_FALSE(Resolver::makeBookmark(""));
    // Here even the parent directory is missing.
    EXPECT_FALSE(Resolver::makeBookmark(m_dir.file("missing") / "below.pdf"));
}

TEST_F(SecurityScopedURLResolverTest, StaleBookmarkYieldsARefreshedOneThatIsFresh) {
    const fs::path file = m_dir.write("contract.docx", "first version");
    const auto bookmark = Resolver::makeBookmark(file);
    ASSERT_TRUE(bookmark);
    replaceByRename(m_dir, file);

    auto stale = Resolver::resolveURLAndRefreshIfNeeded(documentAt(file.string(), bookmark));
    // A stale bookmark still resolves; the caller gets the file and, beside it, a new bookmark to
    // store in place of the old one.
    EXPECT_EQ(stale.url, file);
    ASSERT_TRUE(stale.refreshedBookmark);
    EXPECT_NE(*stale.refreshedBookmark, *bookmark);
    EXPECT_EQ(openAccesses(), 1);
    stale.stopAccessing();

    auto renewed =
        Resolver::resolveURLAndRefreshIfNeeded(documentAt(file.string(), stale.refreshedBookmark));
    EXPECT_EQ(renewed.url, file);
    // The replacement is fresh, so a caller who stores it is not asked to do so again on the next
    // open.
    EXPECT_FALSE(renewed.refreshedBookmark);
    renewed.stopAccessing();
    EXPECT_EQ(openAccesses(), 0);
}

TEST_F(SecurityScopedURLResolverTest, BookmarkThatDoesNotResolveFallsBackToTheStoredPath) {
    // The damaged bookmarks are made from one that resolves, so only the damage makes them fail.
    const fs::path kept = m_dir.write("kept.xlsx", "cells");
    const Bytes good = *Resolver::makeBookmark(kept);
    ASSERT_EQ(SecurityScope::resolveBookmark(good)->url, kept);
    // The first 21 bytes come before the path. withPath puts any path text behind them, which
    // gives bookmarks with a valid header and a bad path.
    const Bytes header(good.begin(), good.begin() + 21);
    const auto withPath = [&](const std::string& path) {
        Bytes b = header;
        b.insert(b.end(), path.begin(), path.end());
        return b;
    };
    const auto changedAt = [&](std::size_t index) {
        Bytes b = good;
        // XOR with a value other than 0 is certain to change the byte, whatever it was.
        b[index] ^= 0x5A;
        return b;
    };

    const fs::path moving = m_dir.write("moving.xlsx", "cells");
    const fs::path deleted = m_dir.write("deleted.xlsx", "gone soon");
    // Both bookmarks are made while the files exist, and only then is one file moved and the other
    // deleted. A moved file is not followed to its new name.
    const Bytes movedBookmark = *Resolver::makeBookmark(moving);
    const Bytes deletedBookmark = *Resolver::makeBookmark(deleted);
    fs::rename(moving, m_dir.file("moved.xlsx"));
    fs::remove(deleted);

    const struct {
        const char* what;
        Bytes bookmark;
    } cases[] = {
        {"file moved", movedBookmark},
        {"file deleted", deletedBookmark},
        {"no bytes", Bytes{}},
        {"header only", header},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 10)},
        {"other tag", changedAt(0)},
        {"unknown version", changedAt(4)},
        {"relative path", withPath("kept.xlsx")},
        {"NUL inside the path", withPath(kept.string() + std::string(1, '\0') + "x")},
        {"random bytes", Bytes{0x62, 0x70, 0x6C, 0x69, 0x73, 0x74, 0x30, 0x30, 0xD4, 0x01}},
    };
    // This differs from every path used in the bookmarks, so getting it back proves that the
    // fallback was taken.
    const std::string storedPath = m_dir.file("stored/path.xlsx").string();
    for (const auto& c : cases) {
        auto resolved = Resolver::resolveURLAndRefreshIfNeeded(documentAt(storedPath, c.bookmark));
        EXPECT_EQ(resolved.url, storedPath) << c.what;
        // A bookmark that fails is not renewed from the stored path; only a stale one that
        // resolves yields a new one.
        EXPECT_FALSE(resolved.refreshedBookmark) << c.what;
        // The fallback opens an access too, so the caller has to close it as after a bookmark that
        // resolves.
        EXPECT_EQ(openAccesses(), 1) << c.what;
        resolved.stopAccessing();
        EXPECT_EQ(openAccesses(), 0) << c.what;
    }
}

TEST_F(SecurityScopedURLResolverTest, DocumentWithoutBookmarkResolvesToItsPath) {
    const fs::path file = m_dir.write("memo.txt", "memo");
    // The stored path is used whether or not a file is there: reading it is the caller's concern.
    for (const fs::path& path : {file, m_dir.file("not-there.txt")}) {
        auto resolved = Resolver::resolveURLAndRefreshIfNeeded(documentAt(path.string()));
        EXPECT_EQ(resolved.url, path);
        EXPECT_FALSE(resolved.refreshedBookmark);
        EXPECT_EQ(openAccesses(), 1);
        resolved.stopAccessing();
        EXPECT_EQ(openAccesses(), 0);
    }
}

TEST_F(SecurityScopedURLResolverTest, StopAfterAFailedStartDoesNothing) {
    // Another holder's access stays open: a callback whose start failed closes nothing.
    const fs::path file = m_dir.write("memo.txt", "memo");
    auto other = Resolver::resolveURL(documentAt(file.string()));
    ASSERT_EQ(openAccesses(), 1);

    // With neither a bookmark nor a path there is nothing to open: the url is empty and the count
    // stays at 1. The callback can still be called, so callers need no special case.
    auto nothing = Resolver::resolveURL(documentAt(""));
    EXPECT_EQ(nothing.url, fs::path());
    EXPECT_EQ(openAccesses(), 1);
    nothing.stopAccessing();
    nothing.stopAccessing();
    EXPECT_EQ(openAccesses(), 1);

    other.stopAccessing();
    EXPECT_EQ(openAccesses(), 0);
}

TEST_F(SecurityScopedURLResolverTest, EachAccessIsClosedOnceAndOnlyByItsOwnCallback) {
    const fs::path file = m_dir.write("brief.pdf", "%PDF");
    const Document document = documentAt(file.string(), Resolver::makeBookmark(file));
    auto first = Resolver::resolveURL(document);
    auto second = Resolver::resolveURL(document);
    // Two accesses to the same file count separately.
    EXPECT_EQ(openAccesses(), 2);

    // A copy shares its state with the callback it was made from. Of the three calls below only
    // the first closes anything, so the count goes from 2 to 1 and the second access stays open.
    const Resolver::StopAccessing copy = first.stopAccessing;
    first.stopAccessing();
    first.stopAccessing();
    copy();
    EXPECT_EQ(openAccesses(), 1);

    second.stopAccessing();
    EXPECT_EQ(openAccesses(), 0);
}

TEST_F(SecurityScopedURLResolverTest, WithSecurityScopedURLRunsTheBodyInsideTheAccess) {
    const fs::path file = m_dir.write("deposition.txt", "Q. Where were you?");
    // No file is expected at the stored path, so the body can read the text only through the
    // bookmark.
    const Document document = documentAt("/elsewhere/deposition.txt", Resolver::makeBookmark(file));

    // The body's result is handed back after the access has been closed, as the two counts show: 1
    // inside the body and 0 after it.
    const std::string text = Resolver::withSecurityScopedURL(document, [&](const fs::path& url) {
        EXPECT_EQ(openAccesses(), 1);
        return test::readFile(url);
    });
    EXPECT_EQ(text, "Q. Where were you?");
    EXPECT_EQ(openAccesses(), 0);

    // Values that can only be moved, and bodies that return nothing.
    auto owned = Resolver::withSecurityScopedURL(
        document, [](const fs::path& url) { return std::make_unique<fs::path>(url); });
    EXPECT_EQ(*owned, file);
    fs::path seen;
    Resolver::withSecurityScopedURL(document, [&](const fs::path& url) { seen = url; });
    EXPECT_EQ(seen, file);
    EXPECT_EQ(openAccesses(), 0);
}

TEST_F(SecurityScopedURLResolverTest, WithSecurityScopedURLClosesTheAccessWhenTheBodyFails) {
    const fs::path file = m_dir.write("exhibit.pdf", "%PDF");
    const Document document = documentAt(file.string(), Resolver::makeBookmark(file));
    try {
        // The lambda only throws, so without the explicit int its return type would be deduced as
        // void.
        Resolver::withSecurityScopedURL(document, [&](const fs::path&) -> int {
            EXPECT_EQ(openAccesses(), 1);
            throw std::out_of_range("page 12 does not exist");
        });
        // Reached only if the exception was swallowed.
        ADD_FAILURE() << "the body's failure was not passed on";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "page 12 does not exist");
    }
    // The access must be closed while the exception passes through, since the caller gets no
    // callback to close it with.
    EXPECT_EQ(openAccesses(), 0);
}

} // namespace
} // namespace kestrova
