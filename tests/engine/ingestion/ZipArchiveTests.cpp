/*
 * Builds small ZIP archives in memory with ZipWriter, opens them with ZipArchive and compares what
 * is listed, found and extracted with what was put in. Damage is made by overwriting bytes of a
 * finished archive at offsets of the ZIP format, or by letting an entry record a size or method
 * that differs from its data. A source that cannot be read or has no end record must throw
 * ZipArchiveError from the constructor. A damaged entry or directory must leave an archive that
 * opens and merely lacks what was lost. Small helpers turn both outcomes into values that can be
 * compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::TempDir;
using kestrova::test::ZipWriter;

namespace {

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// An absent entry becomes "<absent>" and an empty one "", so a single string comparison tells the
// two apart and a failure message shows which one came back.
std::string textOf(const std::optional<Bytes>& b) {
    return b ? std::string(b->begin(), b->end()) : std::string("<absent>");
}

// Offset of the n-th central directory record (from 0) in an archive made by ZipWriter.
std::size_t centralRecordOffset(const std::string& archive, int n) {
    // Records are found by searching for their four-byte signature, so the entry data must not
    // contain it, and n must be below the number of records because the result is not checked.
    std::size_t at = archive.find("PK\x01\x02");
    for (int i = 0; i < n; ++i) {
        // Adding 4 steps over the signature just found; searching from the same offset would find
        // it again.
        at = archive.find("PK\x01\x02", at + 4);
    }
    return at;
}

// Returns the error thrown on opening so that a test can compare kind and payload in one line. If
// the archive opens, the failure is recorded and an error with an empty text is returned, because
// the caller needs some value.
ZipArchiveError openError(const std::string& bytes) {
    try {
        ZipArchive archive(bytesOf(bytes));
    } catch (const ZipArchiveError& e) {
        return e;
    }
    ADD_FAILURE() << "opened";
    return ZipArchiveError::readError("");
}

// An archive without entries consists of the end record alone, which the size check of 22 bytes
// below relies on.
const std::string emptyArchive = ZipWriter().bytes();

} // namespace

TEST(ZipArchiveError, DescriptionsAndEquality) {
    EXPECT_EQ(ZipArchiveError::fileNotFound("a.xml").errorDescription(),
              "File 'a.xml' was not found in the ZIP archive.");
    EXPECT_EQ(ZipArchiveError::unsupportedCompressionMethod(12).errorDescription(),
              "Compression method 12 is not supported. Only 0 (Store) and 8 (Deflate) are "
              "supported.");
    EXPECT_EQ(ZipArchiveError::decompressionFailed("b").errorDescription(),
              "Failed to decompress file 'b' from ZIP archive.");
    EXPECT_EQ(ZipArchiveError::readError("boom").errorDescription(),
              "Failed to read ZIP data: boom");
    EXPECT_EQ(ZipArchiveError::invalidZipArchive().errorDescription(),
              "The file is not a valid ZIP archive or the central directory was not found.");
    // Equality covers the kind of error and its payload: the same name under two kinds differs,
    // and so does the same kind with methods 1 and 2.
    EXPECT_EQ(ZipArchiveError::fileNotFound("a"), ZipArchiveError::fileNotFound("a"));
    EXPECT_FALSE(ZipArchiveError::fileNotFound("a") == ZipArchiveError::decompressionFailed("a"));
    EXPECT_FALSE(ZipArchiveError::unsupportedCompressionMethod(1) ==
                 ZipArchiveError::unsupportedCompressionMethod(2));
}

TEST(ZipArchive, EndRecordSearchWindow) {
    ASSERT_EQ(emptyArchive.size(), 22u);
    EXPECT_TRUE(ZipArchive(bytesOf(emptyArchive)).listFiles().empty());
    // Without its first byte the record has lost the P of its signature and is 21 bytes long, one
    // too few for an end record.
    EXPECT_EQ(openError(emptyArchive.substr(1)), ZipArchiveError::invalidZipArchive());
    EXPECT_EQ(openError(""), ZipArchiveError::invalidZipArchive());
    EXPECT_EQ(openError("plain text, not an archive at all"), ZipArchiveError::invalidZipArchive());

    // The longest comment still leaves the record inside the window.
    std::string longest = ZipWriter().add("a.txt", "A").setComment(std::string(65535, 'c')).bytes();
    // The comment length is a 16-bit field, so 65535 is its maximum. The record then starts 22 +
    // 65535 = 65557 bytes before the end, the furthest distance at which it still has to be found.
    EXPECT_EQ(textOf(ZipArchive(bytesOf(longest)).extract("a.txt")), "A");
    // One byte more and the record starts 65558 bytes before the end: not found.
    EXPECT_EQ(openError(longest + "x"), ZipArchiveError::invalidZipArchive());
}

TEST(ZipArchive, LaterSignatureInCommentWins) {
    // A fake end record in the comment that claims an empty directory.
    std::string fake = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    // The fake record is exactly the last 22 bytes: 4 of signature and 18 zeros, which state no
    // entries, offset 0 and no comment. The text before it shows that it need not start where the
    // comment starts.
    std::string archive = ZipWriter().add("a.txt", "A").setComment("note " + fake).bytes();
    ZipArchive zip(bytesOf(archive));
    // The signature nearest the end is taken, so the empty directory hides a.txt although its real
    // record is intact.
    EXPECT_TRUE(zip.listFiles().empty());
    EXPECT_FALSE(zip.extract("a.txt"));
}

TEST(ZipArchive, StoredAndDeflatedEntriesRoundTrip) {
    // The 20000 lines come to 548,890 bytes of repetitive text, large enough to exercise real
    // inflating and sure to shrink, as the size comparison at the end expects.
    std::string big;
    for (int i = 0; i < 20000; ++i) {
        big += "line " + std::to_string(i) + " of the agreement\n";
    }
    std::string archive = ZipWriter()
                              .addStored("stored.txt", "plain")
                              .add("deep/big.txt", big)
                              .add("empty", "")
                              .bytes();
    ZipArchive zip(bytesOf(archive));
    EXPECT_EQ(textOf(zip.extract("stored.txt")), "plain");
    EXPECT_EQ(textOf(zip.extract("deep/big.txt")), big);
    EXPECT_EQ(textOf(zip.extract("empty")), "");
    EXPECT_FALSE(zip.extract("missing"));
    EXPECT_FALSE(zip.extract("Stored.txt")) << "lookup is case-sensitive";
    // Names come back in directory order, not sorted: "stored.txt" stays ahead of "deep/big.txt".
    EXPECT_EQ((std::vector<std::string>{"stored.txt", "deep/big.txt", "empty"}), zip.listFiles());
    ZipEntry entry = *zip.findEntry("deep/big.txt");
    EXPECT_EQ(entry.compressionMethod, 8);
    EXPECT_EQ(entry.uncompressedSize, big.size());
    EXPECT_LT(entry.compressedSize, big.size());
}

TEST(ZipArchive, NameNormalisationAndLookup) {
    // The name is normalised for lookup only. The entry and the listing keep it as stored,
    // backslashes and leading "./" included.
    for (std::string stored : {"word\\document.xml", "./word/document.xml", "/word/document.xml",
                               "././word/document.xml", ".//word/document.xml"}) {
        ZipArchive zip(ZipWriter().add(stored, "body").toBytes());
        EXPECT_EQ(textOf(zip.extract("word/document.xml")), "body") << stored;
        EXPECT_EQ(zip.findEntry("word/document.xml")->filename, stored);
        EXPECT_EQ(zip.listFiles(), std::vector<std::string>{stored});
    }
    struct Norm {
        const char* in;
        const char* out;
    };
    // The results fit one fixed order: backslashes become slashes, then leading "./" pieces go,
    // then leading slashes. There is no second pass, so "/./a" loses its slash and stays "./a",
    // while ".//a" ends as "a". Pieces inside a path and "../" are left alone.
    for (Norm n : {Norm{"a\\b\\c", "a/b/c"}, Norm{"./a", "a"}, Norm{"/a", "a"}, Norm{"//a", "a"},
                   Norm{"/./a", "./a"}, Norm{".//a", "a"}, Norm{"../a", "../a"}, Norm{"", ""},
                   Norm{"./", ""}, Norm{"a/./b", "a/./b"}}) {
        EXPECT_EQ(ZipArchive::normalizePath(n.in), n.out) << n.in;
    }
    // Step three of the lookup: a key that is neither the name nor its normalised form.
    ZipArchive zip(ZipWriter().add("/x/y.xml", "1").add("x/y.xml", "2").toBytes());
    // Both names have a record of their own, and the exact name is tried before the normalised
    // one. "/x/y.xml" therefore gives "1", although its normalised form leads to "2".
    EXPECT_EQ(textOf(zip.extract("x/y.xml")), "2");
    EXPECT_EQ(textOf(zip.extract("/x/y.xml")), "1");
    ZipArchive onlyOdd(ZipWriter().add("/./x.xml", "odd").toBytes());
    // The stored "/./x.xml" normalises to "./x.xml", so this request matches a filed key directly,
    // before any scan.
    EXPECT_EQ(textOf(onlyOdd.extract("./x.xml")), "odd");
    EXPECT_EQ(textOf(onlyOdd.extract("/./x.xml")), "odd");
    // "/./x.xml" is filed under "./x.xml" too, and that key normalises to "x.xml" in the scan.
    EXPECT_EQ(textOf(onlyOdd.extract("x.xml")), "odd");
    EXPECT_FALSE(onlyOdd.extract("y.xml"));
}

TEST(ZipArchive, DuplicateNamesLaterWinsAndBothAreListed) {
    ZipArchive zip(ZipWriter().add("a.xml", "first").add("a.xml", "second").toBytes());
    EXPECT_EQ(textOf(zip.extract("a.xml")), "second");
    // The listing follows the records and not the lookup table, so a name recorded twice appears
    // twice although one of the two can be extracted.
    EXPECT_EQ(zip.listFiles(), (std::vector<std::string>{"a.xml", "a.xml"}));
    // A stored name replaces an earlier record that was filed there only by normalisation.
    ZipArchive mixed(ZipWriter().add("/b.xml", "slash").add("b.xml", "plain").toBytes());
    EXPECT_EQ(textOf(mixed.extract("b.xml")), "plain");
    // A normalised name never replaces what is filed already.
    ZipArchive reverse(ZipWriter().add("b.xml", "plain").add("/b.xml", "slash").toBytes());
    EXPECT_EQ(textOf(reverse.extract("b.xml")), "plain");
}

TEST(ZipArchive, RecordedSizesMethodsAndDamagedData) {
    // The sentence is 45 bytes with its final space, so the text is 545 bytes long. The sizes
    // recorded in the cases below are to be read against that number.
    const std::string text =
        "The quick brown fox jumps over the lazy dog. " + std::string(500, 'z');
    struct Case {
        const char* what;
        ZipWriter::Entry entry;
        std::string expected; // "<absent>" for no result
    };
    // Starts from an entry that tells the truth and applies one change, so a case shows just the
    // field that lies. ZipWriter still writes the real data unless the change touches contents or
    // keepEncodedBytes.
    auto deflated = [&](auto change) {
        ZipWriter::Entry e{"e", text};
        change(e);
        return e;
    };
    auto stored = [&](auto change) {
        ZipWriter::Entry e{"e", text};
        e.deflate = false;
        change(e);
        return e;
    };
    // For deflate the recorded uncompressed size rules: 10 gives "The quick ", while 546 asks for
    // one byte more than the stream yields and gives nothing. For stored data the compressed size
    // rules: 4 gives "The ", and an uncompressed size of 3 has no effect.
    std::vector<Case> cases = {
        {"deflate, true sizes", deflated([](auto&) {}), text},
        {"deflate, recorded size smaller than the data: the first bytes",
         deflated([](auto& e) { e.recordedUncompressedSize = 10; }), text.substr(0, 10)},
        {"deflate, recorded size larger than the data",
         deflated([&](auto& e) { e.recordedUncompressedSize = text.size() + 1; }), "<absent>"},
        {"deflate stream that ends early", deflated([](auto& e) { e.keepEncodedBytes = 8; }),
         "<absent>"},
        {"deflate with a compressed size beyond the file",
         deflated([](auto& e) { e.recordedCompressedSize = 0x7FFFFFFF; }), "<absent>"},
        {"garbage declared as deflate", stored([](auto& e) {
             // The bytes are written as they are and merely labelled deflate. A first byte of 0xFF
             // announces the reserved block type 3, so inflating fails at once.
             e.recordedMethod = 8;
             e.contents = std::string(64, '\xFF');
         }),
         "<absent>"},
        {"stored, uncompressed size differs: compressed-size bytes",
         stored([](auto& e) { e.recordedUncompressedSize = 3; }), text},
        {"stored, compressed size smaller", stored([](auto& e) { e.recordedCompressedSize = 4; }),
         text.substr(0, 4)},
        {"unknown method", stored([](auto& e) { e.recordedMethod = 12; }), "<absent>"},
        {"unknown method but size 0: empty before anything else", stored([](auto& e) {
             e.recordedMethod = 12;
             e.recordedUncompressedSize = 0;
         }),
         ""},
        {"size above the 256 MiB cap",
         deflated([](auto& e) { e.recordedUncompressedSize = 0x10000001; }), "<absent>"},
        {"ZIP64 placeholder sizes", deflated([](auto& e) {
             // 0xFFFFFFFF is the value by which ZIP64 says that the real size stands elsewhere.
             // Taken literally it is far beyond the cap, so the entry is absent.
             e.recordedUncompressedSize = 0xFFFFFFFF;
             e.recordedCompressedSize = 0xFFFFFFFF;
         }),
         "<absent>"},
    };
    for (Case& c : cases) {
        // Opening must succeed in every case; the false fields may show only when the entry is
        // extracted.
        ZipArchive zip(ZipWriter().add(c.entry).toBytes());
        EXPECT_EQ(textOf(zip.extract("e")), c.expected) << c.what;
    }
}

TEST(ZipArchive, LocalHeaderProblemsMakeTheEntryAbsent) {
    std::string archive = ZipWriter().add("a.txt", "alpha").add("b.txt", "beta").bytes();
    std::string badLocal = archive;
    // Opening reads the central directory, which is untouched, so the archive opens and the damage
    // costs a.txt alone.
    badLocal[0] = 'X'; // first local header signature
    ZipArchive zip(bytesOf(badLocal));
    EXPECT_FALSE(zip.extract("a.txt"));
    EXPECT_EQ(textOf(zip.extract("b.txt")), "beta");

    // A local header offset pointing past the end of the file.
    std::string farOffset = archive;
    std::size_t record = centralRecordOffset(farOffset, 1);
    for (int i = 0; i < 4; ++i) {
        // The local header offset is the four-byte field at 42 in a central record. Setting its
        // bytes alike gives 0xF0F0F0F0 in either byte order, about 4 GB and far past this small
        // file.
        farOffset[record + 42 + i] = '\xF0';
    }
    ZipArchive far(bytesOf(farOffset));
    EXPECT_FALSE(far.extract("b.txt"));
    EXPECT_EQ(textOf(far.extract("a.txt")), "alpha");
}

TEST(ZipArchive, DamagedDirectoryKeepsTheRecordsBeforeIt) {
    std::string archive = ZipWriter().add("1", "one").add("2", "two").add("3", "three").bytes();
    std::string damaged = archive;
    // Index 2 is the third record. Without its signature the walk stops there, and the two records
    // already read stay usable.
    damaged[centralRecordOffset(archive, 2)] = 'Q';
    ZipArchive zip(bytesOf(damaged));
    EXPECT_EQ(zip.listFiles(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(textOf(zip.extract("2")), "two");
    EXPECT_FALSE(zip.extract("3"));

    // A directory offset beyond the data: an archive without entries, no error.
    std::string beyond = archive;
    // The writer sets no comment here, so the end record is exactly the last 22 bytes.
    std::size_t end = beyond.size() - 22;
    for (int i = 0; i < 4; ++i) {
        // The directory offset is the four-byte field at 16 in the end record; it becomes
        // 0x7F7F7F7F, about 2 GB.
        beyond[end + 16 + i] = '\x7F';
    }
    EXPECT_TRUE(ZipArchive(bytesOf(beyond)).listFiles().empty());

    // A record whose name would run past the end of the buffer ends the walk.
    std::string longName = archive;
    std::size_t last = centralRecordOffset(archive, 2);
    // Bytes 28 and 29 hold the name length. They now say 65535, so the third record is dropped and
    // two remain.
    longName[last + 28] = '\xFF';
    longName[last + 29] = '\xFF';
    EXPECT_EQ(ZipArchive(bytesOf(longName)).listFiles().size(), 2u);

    // The end record claims more entries than the directory holds.
    std::string claimsMore = archive;
    // Offset 10 is the low byte of the total entry count, raised from 3 to 9. The walk ends at the
    // first place without a record instead of trusting the count.
    claimsMore[end + 10] = 9;
    EXPECT_EQ(ZipArchive(bytesOf(claimsMore)).listFiles().size(), 3u);
}

TEST(ZipArchive, InvalidUtf8NamesUseReplacementCharacters) {
    ZipArchive zip(ZipWriter().add(std::string("bad\xFFname.xml"), "x").toBytes());
    // The byte 0xFF can never occur in UTF-8. It is replaced by U+FFFD, encoded as EF BF BD, and
    // the entry is then found under the repaired name.
    const std::string expected = "bad\xEF\xBF\xBDname.xml";
    EXPECT_EQ(zip.listFiles(), std::vector<std::string>{expected});
    EXPECT_EQ(textOf(zip.extract(expected)), "x");
    ZipArchive ok(ZipWriter().add("Anlagen/Vertrag \xC3\xA4.xml", "y").toBytes());
    EXPECT_EQ(textOf(ok.extract("Anlagen/Vertrag \xC3\xA4.xml")), "y");
}

TEST(ZipArchive, OpeningFiles) {
    TempDir dir;
    std::filesystem::path missing = dir.file("nothing.zip");
    try {
        ZipArchive zip(missing);
        FAIL();
    } catch (const ZipArchiveError& e) {
        EXPECT_EQ(e, ZipArchiveError::readError("File not found at " + missing.string()));
        EXPECT_EQ(e.errorDescription(),
                  "Failed to read ZIP data: File not found at " + missing.string());
    }
    try {
        ZipArchive zip(dir.path());
        FAIL() << "a folder is no archive";
    } catch (const ZipArchiveError& e) {
        // The code alone is compared here, which leaves the wording for a folder open.
        EXPECT_EQ(e.code(), ZipArchiveError::Code::readError);
    }
    std::filesystem::path good = ZipWriter().add("a", "b").writeTo(dir.file("good.zip"));
    EXPECT_EQ(textOf(ZipArchive(good).extract("a")), "b");
    // The extension plays no part: the content has no end record, so this is an invalid archive
    // and not a read error.
    std::filesystem::path text = dir.write("notes.docx", "just some text");
    try {
        ZipArchive zip(text);
        FAIL();
    } catch (const ZipArchiveError& e) {
        EXPECT_EQ(e, ZipArchiveError::invalidZipArchive());
    }
}

// Entries that share compressed data let a small archive unpack one large stream many times;
// real archives never do it, so such entries are not extracted. A record repeated as it stands
// is still its one entry, and an empty entry costs nothing wherever it points.
TEST(ZipArchive, EntriesWhoseDataOverlapAreNotExtracted) {
    // Makes an entry whose record points at the data of the entry with the given index, counted
    // from 0 in the order of adding.
    auto onto = [](std::string name, std::string contents, std::size_t entry) {
        ZipWriter::Entry e(std::move(name), std::move(contents));
        e.dataOfEntry = entry;
        return e;
    };
    ZipWriter shared;
    shared.add("a.xml", "one stream").add(onto("b.xml", "one stream", 0)).add("c.xml", "own");
    ZipArchive sharedArchive(shared.toBytes());
    // Both sharers are refused, not just the later one, while c.xml with data of its own is
    // unaffected.
    EXPECT_EQ(textOf(sharedArchive.extract("a.xml")), "<absent>");
    EXPECT_EQ(textOf(sharedArchive.extract("b.xml")), "<absent>");
    EXPECT_TRUE(sharedArchive.overlapsAnotherEntry(*sharedArchive.findEntry("b.xml")));
    EXPECT_EQ(textOf(sharedArchive.extract("c.xml")), "own");

    // The first entry's recorded data run on into the second entry's header.
    ZipWriter::Entry longer("a.xml", "first");
    // The size recorded is the true compressed size plus 10, so the claimed range covers the first
    // 10 bytes of the next local header. An overlap of a few bytes is enough to refuse both
    // entries.
    longer.recordedCompressedSize =
        static_cast<std::uint32_t>(ZipWriter::deflateRaw("first").size() + 10);
    ZipArchive reaching(ZipWriter().add(longer).add("b.xml", "second").toBytes());
    EXPECT_EQ(textOf(reaching.extract("a.xml")), "<absent>");
    EXPECT_EQ(textOf(reaching.extract("b.xml")), "<absent>");

    ZipWriter repeated;
    repeated.add("a.xml", "listed twice").add(onto("a.xml", "listed twice", 0));
    repeated.add(onto("empty.xml", "", 0)).add("b.xml", "next");
    ZipArchive repeatedArchive(repeated.toBytes());
    // Four records are listed although a.xml is there twice; the repeat has the same name and
    // data, so it does not count as an overlap.
    EXPECT_EQ(repeatedArchive.listFiles().size(), 4u);
    EXPECT_EQ(textOf(repeatedArchive.extract("a.xml")), "listed twice");
    EXPECT_EQ(textOf(repeatedArchive.extract("empty.xml")), "");
    EXPECT_EQ(textOf(repeatedArchive.extract("b.xml")), "next");
}
