// Imports through a real AppState: real corpus and fixture files parsed, embedded by a scripted
// service and stored in a real SQLite file; the banners' lines, failures and attachment.
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/app/support/StoredRows.h"

#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "KestrovaEngine/storage/VectorStore.h"
#include "tests/support/ZipWriter.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <functional>
#include <fstream>
#include <future>
#include <mutex>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Imports real files through an AppState and checks the banners, the document list, the chat's
// attachments and the rows in the library. Parsing, embedding and storing happen on a worker, and
// the results reach the main thread as events, so the tests control timing by choosing when those
// events run. HeldEmbedding stops the worker inside an embedding call, which opens a window for
// deleting a Matter or looking at a half-finished import. TextVectors gives each text a vector
// that can be computed again, to prove that chunks and vectors stay paired.
const std::string azulMaintenance = corpus::maintenanceAgreement;
const std::string blackrockFiling = corpus::jointFiling;

QString fixture(const std::string& name) {
    return QString::fromStdString((std::filesystem::path(VANTOREL_FIXTURES_DIR) / "ingestion" / name).string());
}
QString corpusPath(const std::string& name) {
    return QString::fromStdString(corpusFile(name).string());
}

// Embeds through the scripted service, but its first call (or its first for a text `holdsAt`
// accepts) waits until the test lets it go: that file's import is then past choosing its Matter
// and has stored nothing yet.
class HeldEmbedding final : public kestrova::InferenceService {
public:
    // Without a predicate, the first embedding call of all is the one that waits.
    explicit HeldEmbedding(std::shared_ptr<kestrova::test::ScriptedInferenceService> inner,
                           std::function<bool(const std::string&)> holdsAt = {})
        : m_inner(std::move(inner)), m_holdsAt(std::move(holdsAt)) {}
    // Runs the main thread's events until the first embedding call waits; false after a minute
    // without one.
    bool waitUntilReached() {
        // The timer and the embedding call both end the same loop, and m_reached tells which of
        // them did. The call posts its quit as a queued event, so one made shortly before exec()
        // still ends the loop, where a direct quit() would be lost.
        QTimer::singleShot(std::chrono::minutes(1), &m_reachedLoop, &QEventLoop::quit);
        m_reachedLoop.exec();
        return m_reached;
    }
    // Call it once only, as a promise throws when it is set a second time. Calling it before the
    // worker waits is fine: the future is then ready already.
    void release() { m_release.set_value(); }

    kestrova::AsyncStream<std::string> streamChat(const std::vector<kestrova::ChatMessage>& messages,
                                                  const std::vector<kestrova::DocumentChunk>& chunks,
                                                  const kestrova::InferenceParameters& parameters) override {
        return m_inner->streamChat(messages, chunks, parameters);
    }
    std::vector<float> generateEmbedding(const std::string& text, std::stop_token stop) override {
        // A text the predicate turns down never touches the once flag, so it neither waits nor
        // uses up the one hold.
        if (m_holdsAt && !m_holdsAt(text)) {
            return m_inner->generateEmbedding(text, stop);
        }
        // Only the first caller runs the block. Others that arrive meanwhile wait inside call_once
        // until it is done, and later ones pass straight through.
        std::call_once(m_first, [&] {
            // Set before the quit is posted, so the main thread finds it true when its loop ends.
            // It is atomic because the worker writes it and the main thread reads it.
            m_reached = true;
            QMetaObject::invokeMethod(&m_reachedLoop, &QEventLoop::quit, Qt::QueuedConnection);
            // Blocks the worker until release() and does not watch the stop token, so a test that
            // reaches this point has to let it go.
            m_release.get_future().wait();
        });
        return m_inner->generateEmbedding(text, stop);
    }
    kestrova::ModelState currentModelState() const override { return m_inner->currentModelState(); }
    void unloadModel() override { m_inner->unloadModel(); }

private:
    std::shared_ptr<kestrova::test::ScriptedInferenceService> m_inner;
    std::function<bool(const std::string&)> m_holdsAt;
    std::once_flag m_first;
    // An event loop belongs to the thread that creates it, so the whole object must be made on the
    // main thread, where waitUntilReached() runs it.
    QEventLoop m_reachedLoop;
    std::atomic<bool> m_reached{false};
    std::promise<void> m_release;
};

// A vector of its own for every text (from the text's hash), so a stored chunk shows whether
// it kept the vector made for it.
class TextVectors final : public kestrova::InferenceService {
public:
    // The same text gives the same vector throughout the process, so a test can compute the
    // expected one again from a stored chunk's text.
    static std::vector<float> of(const std::string& text) {
        std::size_t seed = std::hash<std::string>{}(text);
        std::vector<float> vector(8);
        for (float& value : vector) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // With a 64-bit seed the shift leaves its top 24 bits, from 0 to 16777215. Dividing by
            // 16777216 and subtracting 0.5 gives a value from -0.5 up to but not including 0.5;
            // top bits of 8388608, for instance, give 0. A float holds 24 bits exactly, so equal
            // texts can be compared with ==.
            value = static_cast<float>(seed >> 40) / 16777216.0f - 0.5f;
        }
        return vector;
    }
    kestrova::AsyncStream<std::string> streamChat(const std::vector<kestrova::ChatMessage>& messages,
                                                  const std::vector<kestrova::DocumentChunk>& chunks,
                                                  const kestrova::InferenceParameters& parameters) override {
        return m_inner.streamChat(messages, chunks, parameters);
    }
    std::vector<float> generateEmbedding(const std::string& text, std::stop_token) override {
        return of(text);
    }
    kestrova::ModelState currentModelState() const override { return m_inner.currentModelState(); }
    void unloadModel() override {}

private:
    kestrova::test::ScriptedInferenceService m_inner;
};

} // namespace

class ImportRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    AppState& build() { return m_app->build(); }
    // A small file of the test's own, in the fixture's folder.
    QString write(const std::string& name, const std::string& content) {
        const auto path = m_app->fixture().folder() / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when its path is returned. An existing file of that name is overwritten.
        std::ofstream(path) << content;
        return QString::fromStdString(path.string());
    }

    // The fixture's embedding service, held at its first call.
    static std::shared_ptr<HeldEmbedding> holdEmbedding(AppStateFixture& fixture,
                                                        std::function<bool(const std::string&)> holdsAt = {}) {
        auto held = std::make_shared<HeldEmbedding>(std::make_shared<kestrova::test::ScriptedInferenceService>(),
                                                    std::move(holdsAt));
        // Chat and embedding get separate services, so holding an embedding does not hold up a
        // chat stream. Both are set in the environment, and therefore this has to be called before
        // the fixture's build().
        fixture.environment().inferenceService = std::make_shared<kestrova::test::ScriptedInferenceService>();
        fixture.environment().embeddingService = held;
        return held;
    }

private Q_SLOTS:
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    // \"images/\" and \"empty.txt\" are markers which the test replaces with paths in its own
    // folder, because that folder does not exist yet when the table is made.
    void bannersSayWhatHappened_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("imported");
        QTest::newRow("folder of images") << QStringList{"images/"} << "No supported documents found to import." << "" << 0;
        // A file without text still counts as imported: it becomes a document with no chunks,
        // which is why the count is 2 and the line mentions the empty one.
        QTest::newRow("two texts, one empty") << QStringList{corpusPath(blackrockFiling), "empty.txt"} << "Imported 2 documents (1 had no extractable text)." << "" << 2;
        QTest::newRow("one empty text") << QStringList{"empty.txt"} << "'empty.txt' contained no extractable text (0 chunks indexed)." << "" << 1;
        QTest::newRow("a scan among texts") << QStringList{fixture("scanned-page.pdf"), corpusPath(blackrockFiling)} << "Imported 2 documents (1 PDF page(s) via Tesseract OCR)." << "" << 2;
        QTest::newRow("one scan") << QStringList{fixture("scanned-page.pdf")} << "Indexed 'scanned-page.pdf' using Tesseract OCR on 1 of 1 page(s)." << "" << 1;
        // The blank PDF uses the error banner and leaves the status line empty, yet its document
        // is kept, so one import is expected.
        QTest::newRow("blank PDF") << QStringList{fixture("blank-page.pdf")} << "" << "'blank-page.pdf' yielded no extractable text (even after Tesseract OCR across 1 page(s)); 0 searchable chunks were indexed." << 1;
        QTest::newRow("file URL") << QStringList{QUrl::fromLocalFile(corpusPath(blackrockFiling)).toString()} << "" << "" << 1;
        // Entries that are not absolute local paths are left out without an error, and the line is
        // the same as for a folder with nothing to import.
        QTest::newRow("texts and URLs that are no local paths") << QStringList{"https://example.com/a.txt", "relative/b.txt", "not a path"} << "No supported documents found to import." << "" << 0;
    }
    void bannersSayWhatHappened() {
        QFETCH(QStringList, files);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(int, imported);
        AppState& state = build();
        // Both files are written for every row, but only the folder row uses them. Their endings
        // alone should rule them out.
        write("images/scan.png", "not really a picture");
        write("images/photo.jpg", "nor is this");
        for (auto& file : files) {
            if (file == "images/" || file == "empty.txt") {
                file = file == "empty.txt" ? write("empty.txt", "")
                                           : QString::fromStdString((m_app->fixture().folder() / "files" / "images").string());
            }
        }
        const QString last = importAndWait(state, files);
        QCOMPARE(state.statusMessage(), status);
        QCOMPARE(state.errorMessage(), error);
        QCOMPARE(static_cast<int>(state.documentList().size()), imported);
        // The id is empty exactly when nothing was imported, also in the row where the only import
        // is reported as an error.
        QCOMPARE(last.isEmpty(), imported == 0);
        QVERIFY(!state.isIngesting());
        state.waitForPendingWrites();
        QCOMPARE(static_cast<int>(state.vectorStore().fetchAllDocuments().size()), imported);
    }

    // The first file fails on its third chunk's embedding: nothing of it is stored, its error
    // stays in the banner, and the next file is still imported and attached.
    void failedEmbeddingStoresNothingOfThatFile() {
        AppState& state = build();
        // The third embedding call fails, when two chunks of the first file already have their
        // vectors. That file must come first in the list, since the calls are counted across the
        // whole import.
        m_app->service().failEmbedding(3, "Embedding", 7, "The embedding model is not loaded.");
        const QString sessionId = QString::fromStdString(state.selectedSession()->id);
        const QString last = importAndWait(state, {corpusPath(blackrockFiling), corpusPath(azulMaintenance)}, sessionId);

        // The error must outlast the second file's success, which comes after it in the same
        // import.
        QCOMPARE(state.errorMessage(), QString("The embedding model is not loaded."));
        QCOMPARE(state.documentList().size(), std::size_t(1));
        const auto& document = state.documentList().front();
        QCOMPARE(QString::fromStdString(document.id), last);
        QVERIFY(document.title.rfind("BLACKROCK", 0) == 0);
        QCOMPARE(state.session(sessionId.toStdString())->documentIds, std::vector<std::string>{document.id});

        state.waitForPendingWrites();
        auto& store = state.vectorStore();
        QCOMPARE(store.fetchAllDocuments().size(), std::size_t(1));
        QVERIFY(store.chunkCount(document.id) >= 1);
        // The library's total equals the one document's own count, so the two chunks embedded
        // before the failure were not left behind without a document.
        QCOMPARE(store.totalChunkCount(), store.chunkCount(document.id));
        QCOMPARE(store.fetchChatSessions().front().documentIds, std::vector<std::string>{document.id});
    }

    // The Matter goes away while its file is being embedded: the document is neither stored
    // nor added, and nothing is reported as failed.
    void importIntoAMatterDeletedMeanwhileIsDropped() {
        AppStateFixture fixture;
        auto held = holdEmbedding(fixture);
        AppState& state = fixture.build();
        const auto matter = state.createMatter(std::string("Closed case"), true);
        const QString sessionId = QString::fromStdString(state.selectedSession()->id);
        // Makes sure the selected chat belongs to the new Matter; otherwise deleting the Matter
        // below would not touch this import's target.
        QCOMPARE(state.selectedSession()->matterId, matter.id);

        QSignalSpy finished(&state, &AppState::importFinished);
        state.importDocuments({corpusPath(blackrockFiling)}, sessionId);
        // The order matters: the deletion has to come after the file has chosen its Matter and
        // before anything is stored. Deleting earlier would test an import that never had a
        // target, and deleting after release() would race with the save.
        QVERIFY(held->waitUntilReached());
        state.deleteMatter(QString::fromStdString(matter.id));
        held->release();
        QVERIFY(finished.wait(60000));

        // importFinished still comes, so a caller waiting for it is not left hanging, but its
        // document id is empty.
        QCOMPARE(finished.front().at(0).toString(), QString());
        QVERIFY(state.documentList().empty());
        QCOMPARE(state.errorMessage(), QString());
        state.waitForPendingWrites();
        QVERIFY(state.vectorStore().fetchAllDocuments().empty());
        QCOMPARE(state.vectorStore().totalChunkCount(), std::int64_t(0));
    }

    // A file that cannot be read, or a package part refused by one of the archive's bounds, is
    // the file's error with the reason; nothing is stored or added, and no status line pretends
    // an empty document was imported.
    void unreadableFilesAreErrorsAndStoreNothing() {
        // Each case makes its file in the given folder and returns the path to import. The
        // expected text is compared whole, so it fixes both the file name and the reason.
        struct Case {
            const char* what;
            std::function<std::filesystem::path(const std::filesystem::path& folder)> make;
            QString error;
        };
        const QString office = "Invalid Office document archive: The part '";
        std::vector<Case> cases = {
            {"a missing file", [](const auto& folder) { return folder / "gone.txt"; },
             "'gone.txt' could not be read: No such file or directory."},
            {"a missing PDF", [](const auto& folder) { return folder / "gone.pdf"; },
             "'gone.pdf' could not be read: No such file or directory."},
            {"a file in a missing folder",
             [](const auto& folder) { return folder / "nowhere" / "notes.txt"; },
             "'notes.txt' could not be read: No such file or directory."},
            {"a path under a file",
             [](const auto& folder) {
                 // plain.txt is a file, so a path below it cannot be resolved, and the system
                 // reports \"Not a directory\" where the cases above report a missing file.
                 std::ofstream(folder / "plain.txt") << "text";
                 return folder / "plain.txt" / "inner.txt";
             },
             "'inner.txt' could not be read: Not a directory."},
            {"a dangling link",
             [](const auto& folder) {
                 // The link's target is never created: the link itself exists, but opening it
                 // fails.
                 std::filesystem::create_symlink(folder / "moved.txt", folder / "link.txt");
                 return folder / "link.txt";
             },
             "'link.txt' could not be read: No such file or directory."},
            // Opened like a file, a pipe waits for a writer that never comes.
            {"a pipe",
             [](const auto& folder) {
                 const auto pipe = folder / "pipe.md";
                 // If the pipe cannot be made, the returned path names no file. The import then
                 // gives a different error and the case fails visibly instead of passing without a
                 // pipe.
                 return ::mkfifo(pipe.c_str(), 0600) == 0 ? pipe : folder / "mkfifo failed";
             },
             "'pipe.md' could not be read: Not a regular file."},
            {"a DOCX body on another part's bytes",
             [](const auto& folder) {
                 kestrova::test::ZipWriter::Entry body("word/document.xml", "<w:document/>");
                 // Points the record of word/document.xml at the bytes of entry 0. The glossary
                 // part must therefore be added first, so that it is entry 0.
                 body.dataOfEntry = 0;
                 return kestrova::test::ZipWriter().add("word/glossary.xml", "<g/>").add(body).writeTo(folder / "shared.docx");
             },
             office + "word/document.xml' shares its bytes with another part of the archive; each part must have bytes of its own."},
            {"an XLSX sheet above the cap",
             [](const auto& folder) {
                 kestrova::test::ZipWriter::Entry sheet("xl/worksheets/sheet1.xml", "<worksheet/>");
                 // Only the recorded size is above the cap, by a single byte, while the part
                 // itself holds a few characters. The refusal is tested without writing 256 MiB to
                 // disk.
                 sheet.recordedUncompressedSize = kestrova::ZipArchive::maximumUncompressedSize + 1;
                 return kestrova::test::ZipWriter().add(sheet).writeTo(folder / "large.xlsx");
             },
             office + "xl/worksheets/sheet1.xml' unpacks to more than 256 MiB, the most one part may hold."},
        };
        if (::geteuid() != 0) { // root reads any file whatever its mode
            cases.push_back({"a file without read permission",
                             [](const auto& folder) {
                                 std::ofstream(folder / "secret.txt") << "text";
                                 std::filesystem::permissions(folder / "secret.txt", std::filesystem::perms::none);
                                 return folder / "secret.txt";
                             },
                             "'secret.txt' could not be read: Permission denied."});
        }
        for (const Case& c : cases) {
            // A new application for every case, so no banner, document or attachment of one case
            // can carry over into the next.
            ScriptedAppState app;
            AppState& state = app.build();
            const auto folder = app.fixture().folder() / "files";
            std::filesystem::create_directories(folder);
            const QString sessionId = QString::fromStdString(state.selectedSession()->id);
            const QString path = QString::fromStdString(c.make(folder).string());
            const QString last = importAndWait(state, {path}, sessionId);
            QVERIFY2(last.isEmpty(), c.what);
            QVERIFY2(state.errorMessage() == c.error, qPrintable(QString(c.what) + ": " + state.errorMessage()));
            // A refused file must show its error alone: a status line beside it would claim that
            // something was indexed.
            QVERIFY2(state.statusMessage().isEmpty(), qPrintable(state.statusMessage()));
            QVERIFY2(state.documentList().empty(), c.what);
            QVERIFY(state.session(sessionId.toStdString())->documentIds.empty());
            state.waitForPendingWrites();
            QVERIFY2(state.vectorStore().fetchAllDocuments().empty(), c.what);
        }
    }

    // The document and its attachment to the chat it was imported into are stored together:
    // with the main thread held before it hears of the stored document, as a crash would leave
    // it, the library file has both.
    void aStoredDocumentIsAttachedInTheSameTransaction() {
        AppStateFixture fixture;
        auto held = holdEmbedding(fixture);
        AppState& state = fixture.build();
        const std::string sessionId = state.selectedSession()->id;
        // The chat's own row has to be in the file before the import starts, because the worker's
        // save attaches the document to that row.
        state.waitForPendingWrites();

        QSignalSpy finished(&state, &AppState::importFinished);
        state.importDocuments({corpusPath(blackrockFiling)}, QString::fromStdString(sessionId));
        QVERIFY(held->waitUntilReached());
        held->release();
        // No events run on the main thread while the worker embeds and stores the file.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        const auto stored = storedRows(fixture.databasePath(), "SELECT id FROM documents;");
        QCOMPARE(stored.size(), std::size_t(1));
        // The column holds a JSON array, so a document with the id abc must read [\"abc\"].
        QCOMPARE(storedRows(fixture.databasePath(),
                            "SELECT document_ids_json FROM chat_sessions WHERE id = '" + sessionId + "';"),
                 std::vector<std::string>{"[\"" + stored.front() + "\"]"});

        // The event loop runs only here, and the main thread now hears of the stored document and
        // updates its own lists.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.front().at(0).toString().toStdString(), stored.front());
        QCOMPARE(state.session(sessionId)->documentIds, std::vector<std::string>{stored.front()});
        state.waitForPendingWrites();
        // Read again after the main thread's own writes: the id must appear once, neither doubled
        // nor lost when the session is saved again.
        QCOMPARE(storedRows(fixture.databasePath(),
                            "SELECT document_ids_json FROM chat_sessions WHERE id = '" + sessionId + "';"),
                 std::vector<std::string>{"[\"" + stored.front() + "\"]"});
    }

    // A file that has ended shows in the library and in the chat while the next one is still
    // being ingested, not only once the whole import ends.
    void aFinishedFileShowsWhileTheNextIsIngested() {
        AppStateFixture fixture;
        // Only a text with these words is held, and they occur in the second file written below.
        // The first file's embeddings pass straight through, so it can end while the second one
        // waits.
        auto held = holdEmbedding(fixture, [](const std::string& text) {
            return text.find("held back") != std::string::npos;
        });
        AppState& state = fixture.build();
        const std::string sessionId = state.selectedSession()->id;
        QSignalSpy finished(&state, &AppState::importFinished);
        const QString second = QString::fromStdString(
            (fixture.folder() / "second.txt").string());
        std::ofstream(second.toStdString()) << "This file is held back at its embedding.";
        state.importDocuments({corpusPath(blackrockFiling), second}, {});
        QVERIFY(held->waitUntilReached());
        // The worker is stuck in the second file, so the list can only reach one document through
        // the first file's own report. The macro runs events while it polls, which lets that
        // report arrive.
        QTRY_COMPARE(state.documentList().size(), std::size_t(1));
        QCOMPARE(state.documentList().front().title,
                 std::filesystem::path(blackrockFiling).filename().string());
        QCOMPARE(state.session(sessionId)->documentIds,
                 std::vector<std::string>{state.documentList().front().id});
        QVERIFY(state.isIngesting());

        held->release();
        QVERIFY(finished.wait(60000));
        QCOMPARE(state.documentList().size(), std::size_t(2));
        QCOMPARE(state.session(sessionId)->documentIds.size(), std::size_t(2));
        // The finished signal carries the id of the last file, which is also the last in the list,
        // as documents are added in the order they were imported.
        QCOMPARE(finished.front().at(0).toString().toStdString(), state.documentList().back().id);
    }

    void reimportingAFileStoresASecondDocumentWithTheSameHash() {
        AppState& state = build();
        const QString first = importAndWait(state, {corpusPath(blackrockFiling)});
        const QString second = importAndWait(state, {corpusPath(blackrockFiling)});
        // Importing the same file again is no error and is not folded into the first document.
        // Only the ids differ, while the hash follows the content and comes out the same.
        QVERIFY(first != second);
        QCOMPARE(state.documentList().size(), std::size_t(2));
        QCOMPARE(state.documentList()[0].contentHash, state.documentList()[1].contentHash);
        QCOMPARE(state.documentList()[0].contentHash.size(), std::size_t(64));
    }

    // A file of thousands of chunks keeps its vectors in a spool file beside the library until
    // its save: every chunk is stored with the vector made for its own text, and no spool file
    // is left in the library's folder.
    void aLargeFileStoresEachChunkWithItsOwnVector() {
        AppStateFixture fixture;
        fixture.environment().embeddingService = std::make_shared<TextVectors>();
        AppState& state = fixture.build();
        std::string text;
        // The running number makes every sentence different, so chunks have texts and vectors of
        // their own and a mix-up can be seen. Sentence 150, for example, names term 150 * 7 % 1000
        // = 50. Building stops once the text reaches nine million characters.
        for (int sentence = 0; text.size() < 9'000'000; ++sentence) {
            text += "Clause " + std::to_string(sentence) + " binds the parties to term " +
                    std::to_string(sentence * 7 % 1000) + " of the schedule. ";
        }
        const auto path = fixture.folder() / "files" / "long-schedule.txt";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        const auto namesIn = [](const std::filesystem::path& folder) {
            std::set<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                names.insert(entry.path().filename().string());
            }
            return names;
        };
        const auto libraryFolder = fixture.databasePath().parent_path();
        // Taken after build(), when the library's own files are already in the folder, so that
        // only a file left by the import can make a difference.
        const auto namesBefore = namesIn(libraryFolder);

        const QString id = importAndWait(state, {QString::fromStdString(path.string())});
        QVERIFY(!id.isEmpty());
        state.waitForPendingWrites();
        const auto chunks = state.vectorStore().fetchChunks(id.toStdString());
        // Guards the test itself: if chunking changed and gave far fewer chunks, the text would
        // have to grow for this to remain a large import.
        QVERIFY2(chunks.size() >= 4096, std::to_string(chunks.size()).c_str());
        for (const auto& chunk : chunks) {
            // Computes the vector again from the stored text and compares it exactly. A vector
            // shifted by one chunk, or rounded on its way through the spool file or the library,
            // would fail here.
            QVERIFY(chunk.embedding == TextVectors::of(chunk.textContent));
        }
        // The folder must hold the same names as before, so nothing may be left over once the save
        // is done.
        QVERIFY(namesIn(libraryFolder) == namesBefore);
    }
};

// As the class is defined in this .cpp file, its moc output has to be included below it for the
// signal and slot code to be compiled.
VANTOREL_APP_TEST(ImportRunTest)
#include "ImportRunTest.moc"
