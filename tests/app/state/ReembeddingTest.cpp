// The background embedding upgrade over a real library: documents imported from the shared
// corpus whose chunks are then marked as made by an older embedding model, re-embedded by the
// scripted service's model.
#include "KestrovaApp/state/Reembedding.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/storage/VectorStore.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::DocumentChunk;

namespace {

constexpr const char* olderModel = "older-embedding";
// The application has to mark the chunks it re-embeds with this name, as allCurrent() and the
// query for mismatched documents both compare against it.
constexpr const char* currentModel = "test-embedding";

// Three documents, so that one can fail or vanish with another before and after it. The order in
// which they are upgraded is the store's, not this array's.
const char* const smallDocuments[] = {
    corpus::jointFiling,
    "contracts-cuad-sample/CardlyticsInc_20180112_S-1_EX-10.16_11002987_EX-10.16_Maintenance Agreement3.txt",
    "contracts-cuad-sample/BellringBrandsInc_20190920_S-1_EX-10.12_11817081_EX-10.12_Manufacturing Agreement4.txt",
};

// The scripted service, with a hook run before each embedding (the test deletes a document
// from the library while the upgrade is under way).
class HookedEmbedder final : public kestrova::InferenceService {
public:
    // The wrapped service is held by reference and must outlive this object.
    HookedEmbedder(kestrova::InferenceService& inner, std::function<void(const std::string&)> before)
        : m_inner(inner), m_before(std::move(before)) {}
    kestrova::AsyncStream<std::string> streamChat(const std::vector<kestrova::ChatMessage>& messages,
                                                  const std::vector<DocumentChunk>& chunks,
                                                  const kestrova::InferenceParameters& parameters) override {
        return m_inner.streamChat(messages, chunks, parameters);
    }
    kestrova::AsyncStream<kestrova::InferenceStreamChunk>
    streamChatWithThinking(const std::vector<kestrova::ChatMessage>& messages,
                           const std::vector<DocumentChunk>& chunks,
                           const kestrova::InferenceParameters& parameters) override {
        return m_inner.streamChatWithThinking(messages, chunks, parameters);
    }
    std::vector<float> generateEmbedding(const std::string& text, std::stop_token stop) override {
        // The hook runs before the request is passed on, so a change it makes to the library is
        // already in place when the vector for this text comes back.
        m_before(text);
        return m_inner.generateEmbedding(text, stop);
    }
    kestrova::ModelState currentModelState() const override { return m_inner.currentModelState(); }
    void unloadModel() override { m_inner.unloadModel(); }

private:
    kestrova::InferenceService& m_inner;
    std::function<void(const std::string&)> m_before;
};

} // namespace

// store() goes through the built state, so a test must call build(), directly or through
// importAsOlderModel(), before using it.
class ReembeddingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    kestrova::VectorStore& store() { return m_app->state().vectorStore(); }
    // Imports the files and marks every chunk as made by the older model; the document ids in
    // the order the upgrade visits them.
    std::vector<std::string> importAsOlderModel(const std::vector<const char*>& files) {
        AppState& state = m_app->build();
        for (const char* file : files) {
            // The empty result makes the caller's check on the number of ids fail when an import
            // didn't work.
            if (importAndWait(state, {QString::fromStdString(corpusFile(file).string())}).isEmpty()) {
                return {};
            }
        }
        state.waitForPendingWrites();
        for (const auto& document : store().fetchAllDocuments()) {
            auto chunks = store().fetchChunks(document.id);
            // Only the model name changes. The chunks keep their vectors, so it is the name alone
            // that makes the documents count as mismatched.
            for (auto& chunk : chunks) {
                chunk.embeddingModel = olderModel;
            }
            store().saveChunks(chunks);
        }
        return store().fetchDocumentIdsWithMismatchedEmbeddings(currentModel);
    }
    // A chunk passes only with the current model's name and a vector that isn't empty; the name
    // alone is not enough. A document without chunks gives true.
    bool allCurrent(const std::string& documentId) {
        for (const auto& chunk : store().fetchChunks(documentId)) {
            if (chunk.embeddingModel != currentModel || !chunk.embedding || chunk.embedding->empty()) {
                return false;
            }
        }
        return true;
    }
    // True means that the upgrade has ended, not that it worked: a failed one also emits the
    // signal, and the tests tell the two apart by the error message. False comes back after 30
    // seconds without it.
    bool upgrade() {
        QSignalSpy finished(&m_app->state(), &AppState::reembeddingFinished);
        m_app->state().reembedMismatchedDocumentsIfNeeded();
        return finished.wait(30000);
    }

private Q_SLOTS:
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    // The two rows differ in whether an error is already shown. The upgrade's own message may fill
    // an empty banner but must not replace an earlier one.
    void failureOnTheSecondDocumentKeepsTheFirstAndResumesLater_data() {
        QTest::addColumn<QString>("shownBefore");
        QTest::addColumn<QString>("banner");
        QTest::newRow("no banner shown") << "" << "Background embedding upgrade incomplete: Embedder offline.";
        QTest::newRow("another banner kept") << "Earlier failure." << "Earlier failure.";
    }
    void failureOnTheSecondDocumentKeepsTheFirstAndResumesLater() {
        QFETCH(QString, shownBefore);
        QFETCH(QString, banner);
        const auto ids = importAsOlderModel({std::begin(smallDocuments), std::end(smallDocuments)});
        QCOMPARE(ids.size(), std::size_t(3));
        const int firstChunks = static_cast<int>(store().fetchChunks(ids[0]).size());
        // The import has already asked for embeddings, so the failing call is counted from there.
        // With 12 calls so far and 5 chunks in the first document, calls 13 to 17 finish that
        // document and call 18, the one made to fail, falls in the second.
        const int calls = static_cast<int>(m_app->service().embeddingRequests().size());
        m_app->service().failEmbedding(calls + firstChunks + 1, "Embedder", 1, "Embedder offline.");
        m_app->state().setErrorMessage(shownBefore);

        QVERIFY(upgrade());
        QCOMPARE(m_app->state().errorMessage(), banner);
        QVERIFY(allCurrent(ids[0]));
        // The second document still counts as mismatched after its failure, and the third was not
        // upgraded past it.
        QCOMPARE(store().fetchDocumentIdsWithMismatchedEmbeddings(currentModel),
                 std::vector<std::string>(ids.begin() + 1, ids.end()));

        // The next launch picks up where this one stopped.
        m_app->state().setErrorMessage({});
        QVERIFY(upgrade());
        // The banner was cleared before this run, so an empty one now shows that the run reported
        // no error.
        QCOMPARE(m_app->state().errorMessage(), QString());
        QVERIFY(store().fetchDocumentIdsWithMismatchedEmbeddings(currentModel).empty());
    }

    // Within a document on the older model, a chunk already on the current model keeps its
    // vector unless that vector is empty.
    void onlyChunksWithoutACurrentVectorAreEmbedded() {
        const auto ids = importAsOlderModel({corpus::maintenanceAgreement});
        QCOMPARE(ids.size(), std::size_t(1));
        auto chunks = store().fetchChunks(ids[0]);
        QVERIFY(chunks.size() >= 3);
        // Chunk 1 has the right name but an empty vector, and chunk 2 the right name and a usable
        // vector. The others stay on the older model, which keeps the document among those to be
        // upgraded.
        chunks[1].embeddingModel = currentModel;
        chunks[1].embedding = std::vector<float>{};
        chunks[2].embeddingModel = currentModel;
        chunks[2].embedding = std::vector<float>(384, 0.5f);
        store().saveChunks(chunks);
        // Taken after the import, so that the requests made by the upgrade can be cut out of the
        // full list below.
        const auto before = m_app->service().embeddingRequests().size();

        QVERIFY(upgrade());
        QCOMPARE(m_app->state().errorMessage(), QString());
        const auto asked = m_app->service().embeddingRequests();
        std::vector<std::string> embedded(asked.begin() + static_cast<std::ptrdiff_t>(before), asked.end());
        // Chunk 2 alone is left out: a document of 10 chunks makes 9 requests.
        QCOMPARE(embedded.size(), chunks.size() - 1);
        QVERIFY(std::find(embedded.begin(), embedded.end(), chunks[1].textContent) != embedded.end());
        QVERIFY(allCurrent(ids[0]));
        // The vector of equal values was set by hand, so finding it unchanged shows that it was
        // kept. 0.5 is exact in binary, so storing it can't alter it by rounding.
        QCOMPARE(store().fetchChunks(ids[0])[2].embedding, chunks[2].embedding);
    }

    void libraryAlreadyCurrentIsLeftAsItIs() {
        AppState& state = m_app->build();
        QVERIFY(!importAndWait(state, {QString::fromStdString(corpusFile(corpus::jointFiling).string())}).isEmpty());
        state.waitForPendingWrites();
        const auto before = m_app->service().embeddingRequests().size();
        // The end is signalled even when there is nothing to embed; without that this call would
        // wait out its time and fail.
        QVERIFY(upgrade());
        QCOMPARE(m_app->service().embeddingRequests().size(), before);
        QCOMPARE(state.errorMessage(), QString());
    }

    void documentDeletedDuringTheUpgradeIsSkipped() {
        const auto ids = importAsOlderModel({std::begin(smallDocuments), std::end(smallDocuments)});
        QCOMPARE(ids.size(), std::size_t(3));
        // Read beforehand, because the hook needs the first chunk's text and the chunks go with
        // their document.
        const auto secondTexts = store().fetchChunks(ids[1]);
        bool deleted = false;
        HookedEmbedder embedder(m_app->service(), [&](const std::string& text) {
            // The second document's first text is asked for when its upgrade has already begun, so
            // the deletion falls in the middle of the work on it. The flag makes the hook delete
            // just once.
            if (!deleted && text == secondTexts.front().textContent) {
                deleted = true;
                store().deleteDocument(ids[1]);
            }
        });

        // Called directly and not through the state, so that the hooked service can be passed in.
        // It returns when the work is done, and no signal needs waiting for.
        performReembedding(store(), embedder, currentModel);
        QVERIFY(deleted);
        // The upgrade still held chunks of this document when it was deleted; it must not bring
        // the document back by saving them.
        QVERIFY(!store().fetchDocument(ids[1]));
        QVERIFY(allCurrent(ids[0]));
        QVERIFY(allCurrent(ids[2]));
    }
};

VANTOREL_APP_TEST(ReembeddingTest)
#include "ReembeddingTest.moc"
