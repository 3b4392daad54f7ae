// How a failed answer stream is reported, by the error, whether the run was stopped and the
// engine the stream was asked of.
#include "KestrovaApp/runs/FailureClassifier.h"
#include "tests/app/support/AppTestMain.h"

#include "KestrovaEngine/inference/LocalInferenceError.h"
#include "KestrovaEngine/platform/EngineError.h"

#include <QTest>

#include <cerrno>

using namespace vantorel;

// Feeds classifyStreamFailure() one table of errors and checks the kind it returns for each. Every
// row combines an error, the flag for a stopped run and the engine that was asked; the single test
// function only fetches the row and compares. The declarations here let Qt Test carry these types
// as table columns, which QFETCH needs to read them back.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(vantorel::EngineType)
Q_DECLARE_METATYPE(vantorel::StreamFailureKind)

namespace {

// Wraps the error in an exception_ptr without throwing it, the form in which the classifier takes
// its errors.
std::exception_ptr engineError(const char* domain, std::int64_t code, const char* text) {
    return std::make_exception_ptr(kestrova::EngineError(domain, code, text));
}

} // namespace

class FailureClassifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureKinds_data() {
        using K = StreamFailureKind;
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<EngineType>("engine");
        QTest::addColumn<StreamFailureKind>("expected");
        const auto refused = engineError("HttpSession", -1004, "Could not connect to the server.");
        QTest::newRow("cancellation") << std::make_exception_ptr(kestrova::CancellationError()) << false << EngineType::ollama << K::stopped;
        // The flag outranks the error: the same refusal that counts as a connection failure in the
        // next row is a plain stop once the run was cancelled. In the row above, the cancellation
        // error is enough without the flag.
        QTest::newRow("any error once stopped") << refused << true << EngineType::ollama << K::stopped;
        QTest::newRow("refused, ollama") << refused << false << EngineType::ollama << K::connection;
        QTest::newRow("refused, embedded") << refused << false << EngineType::embedded << K::connection;
        // The refusal is a connection failure for the Ollama and embedded engines only; for LM
        // Studio and cloud the same error stays an ordinary one.
        QTest::newRow("refused, lm studio") << refused << false << EngineType::lmStudio << K::other;
        QTest::newRow("refused, cloud") << refused << false << EngineType::cloud << K::other;
        QTest::newRow("timed out") << engineError("HttpSession", -1001, "timed out") << false << EngineType::ollama << K::connection;
        QTest::newRow("connection lost") << engineError("HttpSession", -1005, "lost") << false << EngineType::ollama << K::connection;
        QTest::newRow("other transport code") << engineError("HttpSession", -1003, "no host") << false << EngineType::ollama << K::other;
        QTest::newRow("ECONNREFUSED") << engineError("POSIX", ECONNREFUSED, "Connection refused") << false << EngineType::ollama << K::connection;
        // ECONNREFUSED has the number of the platform the test is built on, while 61 is its value
        // on macOS. Both must be recognised, wherever the test runs.
        QTest::newRow("POSIX 61") << engineError("POSIX", 61, "Connection refused") << false << EngineType::ollama << K::connection;
        // The typed local errors name their cause themselves, so here and in the next row the
        // engine makes no difference.
        QTest::newRow("unreachable, any engine") << std::make_exception_ptr(kestrova::LocalInferenceError::serviceUnreachable("http://127.0.0.1:1234", "down")) << false << EngineType::lmStudio << K::connection;
        QTest::newRow("model not found, any engine") << std::make_exception_ptr(kestrova::LocalInferenceError::modelNotFound("qwen3:8b", "missing")) << false << EngineType::cloud << K::missingModel;
        QTest::newRow("runner says 404") << engineError("LocalhostRunner", 1, "HTTP 404 from server") << false << EngineType::ollama << K::missingModel;
        // Both runner rows carry code 1, so the text decides, and the capitals here show that its
        // case does not matter.
        QTest::newRow("runner says not found") << engineError("LocalhostRunner", 1, "Model Not Found") << false << EngineType::ollama << K::missingModel;
        // Code 404 is enough for Ollama whatever the domain or text; the next row shows that LM
        // Studio does not share this rule.
        QTest::newRow("code 404 elsewhere") << engineError("Somewhere", 404, "gone") << false << EngineType::ollama << K::missingModel;
        QTest::newRow("code 404, lm studio") << engineError("Somewhere", 404, "gone") << false << EngineType::lmStudio << K::other;
        QTest::newRow("plain exception") << std::make_exception_ptr(std::runtime_error("boom")) << false << EngineType::ollama << K::other;
    }
    void failureKinds() {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, cancelled);
        QFETCH(EngineType, engine);
        QFETCH(StreamFailureKind, expected);
        QCOMPARE(classifyStreamFailure(error, cancelled, engine), expected);
    }
};

VANTOREL_APP_TEST(FailureClassifierTest)
#include "FailureClassifierTest.moc"
