// Runs the built measuring programs on small real files: refused arguments, the import into a
// library file and the retrieval over it, checked on the printed lines and on the stored rows.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/platform/Sha256.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"
#include "tests/support/TempDir.h"

using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Holds one finished run of a program. Everything is copied in from files, so a result stays
// usable after a later run in the same directory has overwritten them.
struct ProgramRun {
    // Stays -1 unless the command ended by exiting, so a start that failed or an end by signal
    // can't be taken for an exit code of 0.
    int status = -1;
    std::vector<nlohmann::json> lines; // standard output, one JSON value per line
    std::string error;                 // standard error
};

// Makes one shell word of any text. Within single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An
// empty text becomes '', which still reaches the program as an argument.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Runs the program through the shell, waits for its end and reads back what it wrote. Both streams
// go to fixed names in dir, so runs that share a directory must follow one another, and a test
// must not keep its own files under these names.
ProgramRun run(const TempDir& dir, const std::string& program,
               const std::vector<std::string>& args) {
    std::string command = quoted(program);
    for (const std::string& a : args) {
        command += " " + quoted(a);
    }
    fs::path out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    ProgramRun r;
    int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string text = kestrova::test::readFile(out);
    // Cuts the output at its newlines. For "{}\n" the newline is at 2, the piece is "{}" and start
    // becomes 3, the size, so the closing newline adds no empty line. A last line without a
    // newline is taken up to the end. Text that isn't JSON, a blank line included, makes parse
    // throw, which fails the test.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        r.lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    r.error = kestrova::test::readFile(err);
    return r;
}

// Gives an object's member names in sorted order. Compared with a sorted() list, a missing name
// fails the test just as an extra one does, while the order of printing doesn't matter.
std::vector<std::string> keys(const nlohmann::json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        out.push_back(it.key());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Takes its list by value, so an expected set can be written in braces in any order and still
// match keys().
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The program paths and the fixtures directory are macros set at compile time; without them this
// file doesn't build.
const std::string kIngest = VANTOREL_INGEST_BENCH;
const std::string kRetrieval = VANTOREL_RETRIEVAL_BENCH;
const std::string kHybrid = VANTOREL_HYBRID_BENCH;
const std::string kMasking = VANTOREL_MASKING_BENCH;
const std::string kStreaming = VANTOREL_STREAMING_BENCH;
const fs::path kFixtures = fs::path(VANTOREL_FIXTURES_DIR) / "ingestion";
const fs::path kPackages = fs::path(VANTOREL_FIXTURES_DIR) / "packages";

// Each case must end with a failing status, nothing on standard output and some message on
// standard error. For the retrieval program this holds because arguments and questions are all
// checked before the first result is printed.
TEST(MeasuringPrograms, RefuseBadArgumentsWithAMessageAndNoOutput) {
    TempDir dir;
    fs::path library = dir.file("lib.sqlite");
    fs::path questions = dir.write("q.jsonl", "{\"id\": 1, \"query\": \"term of the lease\"}\n");
    fs::path badQuestions = dir.write("bad.jsonl", "{\"id\": 1, \"query\": 7}\n");
    std::string memo = (kFixtures / "memo.rtf").string();
    // Make a real library so the retrieval cases fail on their arguments alone.
    ASSERT_EQ(run(dir, kIngest, {"--db", library.string(), memo}).status, 0);

    // The cases cover missing options, an option without its value, bad numbers, unknown names and
    // files that are absent or malformed. The stray "extra" comes last, so the retrieval program
    // finds no value after it and refuses it there, before comparing it with the option names.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {kIngest, {}},
        {kIngest, {"--db"}},
        {kIngest, {"--db", library.string()}},
        {kIngest, {"--matter", "m1", memo}},
        {kIngest, {"--recognition-threads", "two", memo}},
        {kIngest, {"--embed-threads", "-1", "--db", library.string(), memo}},
        {kIngest, {"--unknown", "1", memo}},
        {kRetrieval, {}},
        {kRetrieval, {"--db", library.string()}},
        {kRetrieval, {"--queries", questions.string()}},
        {kRetrieval,
         {"--db", dir.file("missing.sqlite").string(), "--queries", questions.string()}},
        {kRetrieval, {"--db", library.string(), "--queries", dir.file("none.jsonl").string()}},
        {kRetrieval, {"--db", library.string(), "--queries", badQuestions.string()}},
        {kRetrieval, {"--db", library.string(), "--queries", questions.string(), "--top-k", "0"}},
        {kRetrieval, {"--db", library.string(), "--queries", questions.string(), "--top-k"}},
        {kRetrieval, {"--db", library.string(), "--queries", questions.string(), "extra"}},
    };
    for (const auto& [program, args] : cases) {
        std::string shown = fs::path(program).filename().string();
        for (const auto& a : args) {
            shown += " " + a;
        }
        // Names the command line in a failure message, since all cases share the same checks.
        SCOPED_TRACE(shown);
        ProgramRun r = run(dir, program, args);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_FALSE(r.error.empty());
    }
    // The retrieval program looks for the file before it opens the database, as opening would
    // create it. A refused path must therefore leave nothing behind.
    EXPECT_FALSE(fs::exists(dir.file("missing.sqlite")));
}

TEST(MeasuringPrograms, TimedProgramsRefuseAMalformedNumberInsteadOfReadingItAsZero) {
    TempDir dir;
    const struct {
        std::string program;
        std::vector<std::string> args;
        const char* named; // in the message; empty for a usage line alone
    } cases[] = {
        {kHybrid, {"many"}, "CHUNKS"},
        {kHybrid, {"100k"}, "CHUNKS"},
        {kHybrid, {"-100000"}, "CHUNKS"},
        {kHybrid, {"999"}, "CHUNKS"}, // less than one document's chunks
        {kHybrid, {"99999999999"}, "CHUNKS"},
        {kHybrid, {"100000", "5"}, "usage"},
        {kMasking, {"1MB"}, "BYTES"},
        {kMasking, {"0"}, "BYTES"},
        {kMasking, {""}, "BYTES"},
        {kStreaming, {"ten"}, "PIECES"},
        {kStreaming, {"100", "0.5"}, "GAP_US"},
        {kStreaming, {"100", "20", "+3"}, "CANCELS"},
        {kStreaming, {"1", "2", "3", "4"}, "usage"},
    };
    for (const auto& c : cases) {
        std::string shown = fs::path(c.program).filename().string();
        for (const auto& a : c.args) {
            // The quotes keep an empty argument visible in the trace.
            shown += " '" + a + "'";
        }
        SCOPED_TRACE(shown);
        ProgramRun r = run(dir, c.program, c.args);
        // Exactly 2, the status for refused arguments, so a run that started and then failed with
        // another status doesn't pass.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.lines.empty());
        // The message must name the argument at fault, or show the usage when there are too many
        // arguments.
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
    }
}

// Follows one library through its life: the ingest program fills it, the test reads the rows
// directly, then the retrieval program searches it. The later steps rely on the document ids
// printed by the first.
TEST(MeasuringPrograms, ImportIntoALibraryThenRetrieveFromIt) {
    TempDir dir;
    fs::path library = dir.file("lib.sqlite");
    fs::path pdf = kFixtures / "text-pages.pdf";
    // One file of each parser family, and one that cannot be read.
    std::vector<std::string> files = {
        pdf.string(), (kFixtures / "memo.rtf").string(), (kPackages / "memo.docx").string(),
        (kPackages / "book.epub").string(), (kFixtures / "encrypted.pdf").string()};
    std::vector<std::string> args = {"--db", library.string(),  "--matter",
                                     "m1",   "--embed-threads", "3"};
    args.insert(args.end(), files.begin(), files.end());
    ProgramRun imported = run(dir, kIngest, args);
    ASSERT_EQ(imported.status, 0) << imported.error;
    // One line per file and the summary, so six here. The check stops the test because the lines
    // are indexed below.
    ASSERT_EQ(imported.lines.size(), files.size() + 1);
    // Progress on standard error: the count, then each file as it starts.
    EXPECT_NE(imported.error.find("5 files to read\n"), std::string::npos) << imported.error;
    EXPECT_NE(imported.error.find("[5/5] "), std::string::npos) << imported.error;

    // With --db a file's line also carries documentId, embedMs and storeMs; the last test checks
    // the shorter set printed without it.
    const std::vector<std::string> fileKeys =
        sorted({"file", "type", "pages", "recognisedPages", "emptyPages", "chunks", "tokens",
                "parseMs", "documentId", "embedMs", "storeMs", "error"});
    // Lines are looked up by the file name they carry, not by position. This needs distinct names:
    // memo.rtf and memo.docx differ by their extension.
    std::map<std::string, nlohmann::json> byName;
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(keys(imported.lines[i]), fileKeys);
        byName[fs::path(imported.lines[i]["file"].get<std::string>()).filename().string()] =
            imported.lines[i];
    }
    // An unreadable file still gets its line, with an error and no document id, and doesn't turn
    // the exit status of the whole import into a failure.
    EXPECT_TRUE(byName["encrypted.pdf"]["error"].is_string());
    EXPECT_TRUE(byName["encrypted.pdf"]["documentId"].is_null());
    const nlohmann::json& summary = imported.lines.back();
    EXPECT_EQ(keys(summary), sorted({"files", "failed", "pages", "chunks", "seconds",
                                     "pagesPerSecond", "chunksPerSecond", "peakRssMiB"}));
    // Counts the failed file too: 5 files, of which 1 failed.
    EXPECT_EQ(summary["files"], files.size());
    EXPECT_EQ(summary["failed"], 1);

    // The stored rows are those of an import into the Matter "m1".
    std::string pdfId = byName["text-pages.pdf"]["documentId"];
    {
        // The enclosing block closes the store and then the database before the retrieval program
        // opens the same file.
        kestrova::SQLiteDatabase database(library.string());
        kestrova::VectorStore store(database);
        auto matters = store.fetchMatters();
        EXPECT_TRUE(std::any_of(matters.begin(), matters.end(),
                                [](const auto& m) { return m.id == "m1"; }));
        auto documents = store.fetchAllDocuments();
        // The encrypted file must leave no document row, so 4 remain of 5.
        ASSERT_EQ(documents.size(), files.size() - 1);
        // Every imported file's chunks are stored under its own document.
        for (const auto& [name, line] : byName) {
            if (!line["error"].is_null()) {
                continue;
            }
            SCOPED_TRACE(name);
            auto stored = store.fetchChunks(line["documentId"]);
            EXPECT_EQ(stored.size(), line["chunks"].get<std::size_t>());
            EXPECT_GT(stored.size(), 0u);
            for (const auto& c : stored) {
                EXPECT_EQ(c.documentId, line["documentId"]);
            }
        }
        auto document = store.fetchDocument(pdfId);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->title, "text-pages.pdf");
        EXPECT_EQ(document->fileType, "pdf");
        EXPECT_EQ(document->matterId, "m1");
        EXPECT_EQ(document->totalPagesOrSections, byName["text-pages.pdf"]["pages"]);
        EXPECT_EQ(document->contentHash,
                  kestrova::Sha256::hex(kestrova::Sha256::digest(kestrova::test::readFile(pdf))));
        auto chunks = store.fetchChunks(pdfId);
        ASSERT_EQ(chunks.size(), byName["text-pages.pdf"]["chunks"].get<std::size_t>());
        for (const auto& c : chunks) {
            // Retrieval passes a model name as its vector filter, so the name stored with each
            // chunk decides whether its vector can be found.
            EXPECT_EQ(c.embeddingModel, "apple-nlembedding");
            ASSERT_TRUE(c.embedding);
            EXPECT_EQ(c.embedding->size(), 384u);
        }
        std::string memoId = byName["memo.rtf"]["documentId"];
        auto memo = store.fetchDocument(memoId);
        ASSERT_TRUE(memo);
        // For the memo the total is its number of chunks, but at least 1: 3 chunks give 3, and 0
        // would give 1.
        EXPECT_EQ(memo->totalPagesOrSections,
                  std::max<std::int64_t>(1, byName["memo.rtf"]["chunks"].get<std::int64_t>()));
    }

    // One question over the whole Matter, one kept to the memo, one blank; the default Matter
    // holds nothing.
    std::string memoId = byName["memo.rtf"]["documentId"];
    fs::path questions = dir.write(
        "q.jsonl", "{\"id\": \"a\", \"query\": \"What does the text on the pages say?\"}\n\n"
                   "{\"id\": 2, \"query\": \"memo\", \"documentIds\": [\"" +
                       memoId + "\"]}\n{\"query\": \" \"}\n");
    ProgramRun retrieved = run(dir, kRetrieval,
                               {"--db", library.string(), "--queries", questions.string(),
                                "--matter", "m1", "--top-k", "2"});
    ASSERT_EQ(retrieved.status, 0) << retrieved.error;
    // The empty line in the file is skipped, while the question made of a single space is run.
    // That leaves three question lines and the summary.
    ASSERT_EQ(retrieved.lines.size(), 4u);
    EXPECT_EQ(retrieved.lines[0]["id"], "a");
    EXPECT_EQ(retrieved.lines[1]["id"], 2);
    // The third question has no id, which is printed as null; the other two keep their own type, a
    // text and a number.
    EXPECT_TRUE(retrieved.lines[2]["id"].is_null());
    EXPECT_TRUE(retrieved.lines[2]["results"].empty());
    const std::vector<std::string> hitKeys = sorted(
        {"chunkId", "documentId", "title", "score", "denseRank", "sparseRank", "anchor", "text"});
    // Without a hit the loop below would check nothing and still pass; the same goes for the
    // memo's question further down.
    ASSERT_FALSE(retrieved.lines[0]["results"].empty());
    EXPECT_LE(retrieved.lines[0]["results"].size(), 2u);
    for (int q = 0; q < 2; ++q) {
        EXPECT_EQ(keys(retrieved.lines[q]), sorted({"id", "ms", "results"}));
        for (const auto& hit : retrieved.lines[q]["results"]) {
            EXPECT_EQ(keys(hit), hitKeys);
            EXPECT_TRUE(hit["anchor"].is_object());
        }
    }
    ASSERT_FALSE(retrieved.lines[1]["results"].empty());
    for (const auto& hit : retrieved.lines[1]["results"]) {
        EXPECT_EQ(hit["documentId"], memoId);
        EXPECT_EQ(hit["title"], "memo.rtf");
    }
    EXPECT_EQ(keys(retrieved.lines[3]), sorted({"queries", "p50Ms", "p95Ms", "maxMs"}));
    // The blank question is timed and counted like the others.
    EXPECT_EQ(retrieved.lines[3]["queries"], 3);

    EXPECT_EQ(retrieved.error.find("holds no chunk"), std::string::npos) << retrieved.error;
    // Without --matter the program searches "general". A Matter without chunks is no error: the
    // status stays 0, the results are empty and only standard error tells why.
    ProgramRun general =
        run(dir, kRetrieval, {"--db", library.string(), "--queries", questions.string()});
    ASSERT_EQ(general.status, 0);
    EXPECT_TRUE(general.lines[0]["results"].empty());
    EXPECT_NE(general.error.find("the Matter \"general\" holds no chunk"), std::string::npos)
        << general.error;
}

TEST(MeasuringPrograms, WithoutALibraryTheIngestLinesStayAsTheyWere) {
    TempDir dir;
    ProgramRun r = run(dir, kIngest, {(kFixtures / "memo.rtf").string()});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(keys(r.lines[0]), sorted({"file", "type", "pages", "recognisedPages", "emptyPages",
                                        "chunks", "tokens", "parseMs", "error"}));
    // The summary reports chunksPerSecond only when the import goes into a library.
    EXPECT_FALSE(r.lines[1].contains("chunksPerSecond"));
}

} // namespace
