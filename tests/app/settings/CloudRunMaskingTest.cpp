// One question answered by a cloud provider (a real OpenAI-style peer on the loopback
// interface) with masking on: the peer sees placeholders instead of the names, phone number
// and address of the question and the passages, the user sees them restored, and the key
// travels only as the Authorization header.
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/KeychainService.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/support/FakeHttpServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <regex>

using namespace vantorel;
namespace K = vantorel::SettingsKeys;
using kestrova::test::FakeHttpServer;
using kestrova::test::FakeResponse;
using kestrova::test::RecordedRequest;

namespace {

// Relative path handed to corpusFile(). The checks on the passages and on the signer's name depend
// on this document's text, so another document needs other expected strings.
constexpr const char* galeraFiling =
    "contracts-cuad-sample/GALERATHERAPEUTICS,INC_02_14_2020-EX-99.A-JOINT FILING AGREEMENT.txt";
// Searched for in the request's body, query and headers and in the files on disk, so it must be a
// text that turns up nowhere by chance.
const std::string apiKey = "sk-e2e-key-7777";

// Forms one server-sent event, "data: {...}" closed by a blank line, with a single choice in it.
// finish_reason is left out unless one is given, so only the last delta ends the answer.
std::string sse(const nlohmann::json& delta, const char* finish = nullptr) {
    nlohmann::json choice = {{"index", 0}, {"delta", delta}};
    if (finish) {
        choice["finish_reason"] = finish;
    }
    return "data: " + nlohmann::json{{"choices", {choice}}}.dump() + "\n\n";
}

// The peer answers with the masked question it got and the first person placeholder of its
// system text (where the passages are), so the restored answer shows what was masked.
FakeResponse echoMasked(const RecordedRequest& request) {
    // Each role keeps the last message seen, so with several user messages the echoed question is
    // the newest.
    const auto body = request.json();
    std::string system;
    std::string question;
    for (const auto& message : body.at("messages")) {
        if (message.at("role") == "system") {
            system = message.at("content").get<std::string>();
        } else if (message.at("role") == "user") {
            question = message.at("content").get<std::string>();
        }
    }
    // The match points into the string system, which therefore has to outlive it. Without a match
    // person.str() is empty, the answer reads " Signed by ." and the check for the restored name
    // fails.
    std::smatch person;
    std::regex_search(system, person, std::regex(R"(\[PERSON_\d+\])"));
    return FakeResponse::chunks({sse({{"content", "You asked: " + question}}),
                                 sse({{"content", " Signed by " + person.str() + "."}}),
                                 sse(nlohmann::json::object(), "stop"), "data: [DONE]\n\n"});
}

} // namespace

class CloudRunMaskingTest : public QObject {
    Q_OBJECT

private slots:
    void maskedOnTheWireRestoredOnScreen() {
        FakeHttpServer peer;
        peer.on("POST", "/v1/chat/completions", echoMasked);
        // This is a real keyring, so a random service name keeps the run apart from other runs and
        // from the user's own keys.
        auto keyring = std::make_shared<kestrova::KeychainService>(
            "org.torvikinc.Vantorel.test." + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
        // Saved under the same provider name that is selected below, and before the state is
        // built, since the key field is checked right after build().
        keyring->saveAPIKey(apiKey, "OpenAI");

        test::ScriptedAppState app;
        auto defaults = app.fixture().userDefaults();
        defaults->setBool(K::isStrictLocalMode, false);
        defaults->setString(K::selectedEngineType, "Cloud / API");
        defaults->setString(K::selectedCloudProvider, "OpenAI");
        defaults->setString(K::cloudBaseURL, peer.url("/v1"));
        defaults->setString(K::cloudModelId, "gpt-test");
        defaults->setBool(K::obfuscateCloudPII, true);
        // With confirmation off, the question goes out without waiting for anyone to agree to it.
        defaults->setBool(K::confirmCloudRequests, false);
        defaults->setInteger(K::preflightThreshold, -1);
        // Has to be replaced before build(). The check after it shows that the state read its key
        // from this keyring.
        app.fixture().environment().credentialStore = keyring;
        AppState& state = app.build(false);
        QCOMPARE(state.cloud().apiKeyInput(), QString::fromStdString(apiKey));

        const QString sessionId = app.sessionId();
        // The import must finish before the question is asked, or there would be no passages to
        // mask.
        QVERIFY(!test::importAndWait(state, {QString::fromStdString(test::corpusFile(galeraFiling).string())},
                                     sessionId)
                     .isEmpty());
        const std::string question =
            "Did Ms. Jane Q. Public call (555) 123-4567 from 221B Baker Street, Apt 4, "
            "Springfield, IL 62704 about who signed the agreement?";
        // Set up before the run is queued, so that its end cannot be missed.
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(state.enqueueMessageRun(QString::fromStdString(question), sessionId, false));
        QVERIFY(test::waitForArgument(ended, sessionId));
        QCOMPARE(state.errorMessage(), QString());

        const auto requests = peer.requests();
        QCOMPARE(requests.size(), std::size_t(1));
        const RecordedRequest& sent = requests.front();
        // Guards the checks below: if no passage had been sent, the absence of the document's
        // names would prove nothing. Either spelling of the heading will do.
        QVERIFY2(sent.body.find("JOINT FILING") != std::string::npos ||
                     sent.body.find("Joint Filing") != std::string::npos,
                 "the passages of the attached document were sent");
        // Fragments instead of whole values, so that a partly masked number or address is caught
        // too. The last one comes from the document, the others from the question.
        for (const char* unmasked : {"Jane Q. Public", "123-4567", "Baker Street", "62704",
                                     "Finley"}) {
            QVERIFY2(sent.body.find(unmasked) == std::string::npos, unmasked);
        }
        QVERIFY(sent.body.find("Schwarzman") == std::string::npos);
        // Only the prefixes are compared, which leaves the numbering of the placeholders open.
        for (const char* placeholder : {"[PERSON_", "[PHONE_", "[ADDRESS_"}) {
            QVERIFY2(sent.body.find(placeholder) != std::string::npos, placeholder);
        }
        QCOMPARE(sent.header("Authorization"), std::optional<std::string>("Bearer " + apiKey));
        QVERIFY(sent.body.find(apiKey) == std::string::npos);
        QVERIFY(sent.query.find(apiKey) == std::string::npos);
        // Together with the exact comparison above, a count of 1 means that no header but
        // Authorization carries the key.
        int headersWithKey = 0;
        for (const auto& [name, value] : sent.headers) {
            headersWithKey += value.find(apiKey) != std::string::npos ? 1 : 0;
        }
        QCOMPARE(headersWithKey, 1);

        const auto shown = state.messages(sessionId.toStdString()).back();
        // rfind() with position 0 can match only at the very start, so this tests for a prefix:
        // the whole question has to come back unmasked.
        QCOMPARE(shown.content.rfind("You asked: " + question, 0), std::size_t(0));
        // The peer never had this name and echoed only a placeholder, so the name can only have
        // been put back on this side.
        QVERIFY2(shown.content.find(" Signed by Stephen A. Schwarzman.") != std::string::npos,
                 shown.content.c_str());
        QVERIFY(shown.content.find("[PERSON_") == std::string::npos);

        // Shut down before the folder is searched, so that anything written on the way out is
        // covered as well.
        state.shutdown();
        keyring->deleteAPIKey("OpenAI");
        QVERIFY(test::filesContaining(app.fixture().folder(), apiKey).empty());
    }
};

VANTOREL_APP_TEST(CloudRunMaskingTest)
#include "CloudRunMaskingTest.moc"
