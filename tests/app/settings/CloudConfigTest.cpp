// The cloud settings' rules without the keyring's part: what an address or model edit
// stores and when the engine is rebuilt, what a fetch reports, and when switching to the
// cloud engine fills the key field (keys here in the fixture's in-memory store).
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/FakeHttpServer.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
namespace K = vantorel::SettingsKeys;
using kestrova::test::FakeHttpServer;
using kestrova::test::FakeResponse;

namespace {

// Compared word for word with the status message, both for the refused address that opens each row
// and for the rows that expect a refusal. A change to the wording in the app has to be made here
// too.
const QString invalidText = "Invalid Base URL (use http:// or https:// with a valid host).";

// Builds the body of an OpenAI-style model list. Starting from json::array() matters for the row
// without models: it sends "data": [], where a default-constructed json would send null.
FakeResponse modelList(const QStringList& ids) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& id : ids) {
        data.push_back({{"id", id.toStdString()}});
    }
    return FakeResponse::json(200, {{"object", "list"}, {"data", data}});
}

} // namespace

// Each test works on one AppState built from a fixture of its own. Settings and keys go into the
// fixture before build(), edits then go through the state, and results are read from
// state.cloud(), from the rebuild signal or through stored().
class CloudConfigTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AppStateFixture> m_fixture;

    // Writes the settings before the state is built, so that it starts with the given engine. The
    // engine text is the stored form of the setting: "Ollama" gives a state whose cloud settings
    // can be edited while a local engine is selected.
    AppState& build(const char* engine = "Cloud / API") {
        m_fixture->userDefaults()->setBool(K::isStrictLocalMode, false);
        m_fixture->userDefaults()->setString(K::selectedEngineType, engine);
        return m_fixture->build();
    }
    // Waits for the writes still under way, since reading at once could return the value from
    // before the edit. A setting that is absent gives nullopt, which is not equal to a stored
    // empty string. Call build() first, because this uses the fixture's state.
    std::optional<std::string> stored(const char* key) {
        m_fixture->state().waitForPendingWrites();
        return m_fixture->userDefaults()->stringValue(key);
    }

private slots:
    // Qt Test calls this before every data row as well as every plain test, so no row sees
    // settings or signals left by an earlier one.
    void init() { m_fixture = std::make_unique<test::AppStateFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // A refused address is stored too and only the rebuild is held back. "typed" and "written"
    // differ in the row with blanks: the field keeps them while the stored text is trimmed. An
    // empty address counts as accepted, so it rebuilds and shows no message.
    void addressEditsStoreAndRebuildByTheirRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QString>("status");
        QTest::newRow("ftp") << "ftp://files.example.com" << "ftp://files.example.com" << false << invalidText;
        QTest::newRow("no host") << "https://" << "https://" << false << invalidText;
        QTest::newRow("blanks around") << "  https://llm.example.com/v1 \n" << "https://llm.example.com/v1" << true << "";
        QTest::newRow("upper-case scheme") << "HTTPS://llm.example.com/v1" << "HTTPS://llm.example.com/v1" << true << "";
        QTest::newRow("empty") << "" << "" << true << "";
    }
    void addressEditsStoreAndRebuildByTheirRules() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, rebuilt);
        QFETCH(QString, status);
        AppState& state = build();
        // A refused address first, so that an accepted one shows it clears the message.
        state.updateCloudConfig(std::string("ftp://before"), std::nullopt);
        // Makes sure there is a message to clear; otherwise the rows that expect an empty status
        // would pass without showing anything.
        QCOMPARE(state.cloud().statusMessage(), invalidText);
        // Created after the first, refused edit, so the count covers only the edits that follow.
        QSignalSpy rebuilds(&state, &AppState::engineConfigurationChanged);
        state.updateCloudConfig(typed.toStdString(), std::nullopt);
        QCOMPARE(state.cloud().baseURLText(), typed);
        QCOMPARE(stored(K::cloudBaseURL), std::optional<std::string>(written.toStdString()));
        QCOMPARE(rebuilds.count(), rebuilt ? 1 : 0);
        QCOMPARE(state.cloud().statusMessage(), status);

        // A model id always stores and rebuilds, the address left as it is.
        state.updateCloudConfig(std::nullopt, std::string("gpt-x"));
        // The model edit adds one rebuild to whatever the address gave: the ftp row goes from 0 to
        // 1, the row with blanks from 1 to 2.
        QCOMPARE(rebuilds.count(), rebuilt ? 2 : 1);
        QCOMPARE(state.cloud().baseURLText(), typed);
        QCOMPARE(stored(K::cloudModelId), std::optional<std::string>("gpt-x"));
        // Two invalid variants mean that neither field was edited, so the count must stay where it
        // was.
        state.updateCloudConfig(QVariant(), QVariant());
        QCOMPARE(rebuilds.count(), rebuilt ? 2 : 1);
    }

    // Only the cloud engine is rebuilt by cloud edits.
    void localEngineIsNotRebuiltByCloudEdits() {
        AppState& state = build("Ollama");
        QSignalSpy rebuilds(&state, &AppState::engineConfigurationChanged);
        // Both values would cause a rebuild with the cloud engine selected, as the test above
        // shows; here the count has to stay at 0.
        state.updateCloudConfig(std::string("https://llm.example.com/v1"), std::string("m"));
        state.selectCloudProvider(kestrova::CloudProvider::groq);
        QCOMPARE(rebuilds.count(), 0);
        // The choice of provider is still stored while a local engine is in use.
        QCOMPARE(stored(K::selectedCloudProvider), std::optional<std::string>("Groq"));
    }

    // "listed" is the model list expected after the second fetch. A successful answer without
    // models empties the list, while a refused one leaves the list of the earlier fetch in place.
    void fetchReportsWhatTheServerSaid_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("listed");
        const QStringList earlier{"earlier-model"};
        QTest::newRow("one") << 200 << QStringList{"m-1"} << "Loaded 1 model." << QStringList{"m-1"};
        QTest::newRow("several, sorted") << 200 << QStringList{"z", "a"} << "Loaded 2 models." << QStringList{"a", "z"};
        QTest::newRow("none") << 200 << QStringList{}
                              << "Connected, but no models were returned. Enter a Model ID manually."
                              << QStringList{};
        QTest::newRow("refused") << 401 << QStringList{} << "Model fetch failed: Failed to fetch models: HTTP 401"
                                 << earlier;
    }
    void fetchReportsWhatTheServerSaid() {
        QFETCH(int, status);
        QFETCH(QStringList, models);
        QFETCH(QString, message);
        QFETCH(QStringList, listed);
        FakeHttpServer peer;
        // The first fetch fills the list with a known model, so the rows can tell a kept list from
        // a replaced or emptied one.
        peer.on("GET", "/v1/models", modelList({"earlier-model"}));
        AppState& state = build();
        state.updateCloudConfig(peer.url("/v1"), std::string("kept-model"));
        state.fetchCloudModels();
        QTRY_VERIFY(!state.cloud().isFetchingModels());
        // Answers the same route anew, so that the second fetch gets this row's status and models.
        peer.on("GET", "/v1/models",
                status == 200 ? modelList(models) : FakeResponse::text(status, "no"));
        state.fetchCloudModels();
        // Checked before the event loop runs again: the call itself sets the flag and clears the
        // message of the first fetch.
        QVERIFY(state.cloud().isFetchingModels());
        QCOMPARE(state.cloud().statusMessage(), QString());
        QTRY_VERIFY(!state.cloud().isFetchingModels());
        QCOMPARE(state.cloud().statusMessage(), message);
        QCOMPARE(state.cloud().fetchedModels(), listed);
        // A model id of its own is never replaced by a fetch.
        QCOMPARE(state.cloud().modelIdText(), QString("kept-model"));
    }

    // Switching to the cloud engine reads the stored key only into an empty field, once per
    // provider; a key typed meanwhile stays.
    void switchingToTheCloudKeepsATypedKey() {
        // Saved before the state exists, so the empty field checked below shows that a local
        // engine does not fill it, not that there was no key.
        m_fixture->credentials()->saveAPIKey("sk-stored", "OpenAI");
        AppState& state = build("Ollama");
        QCOMPARE(state.cloud().apiKeyInput(), QString());
        state.setEngine(EngineType::cloud, std::nullopt);
        // The key may arrive after setEngine() has returned, so this check keeps the event loop
        // running until it does.
        QTRY_COMPARE(state.cloud().apiKeyInput(), QString("sk-stored"));
        state.cloud().setApiKeyInput("sk-typed");
        state.setEngine(EngineType::ollama, std::nullopt);
        state.setEngine(EngineType::cloud, std::nullopt);
        QCOMPARE(state.cloud().apiKeyInput(), QString("sk-typed"));
        state.selectCloudProvider(kestrova::CloudProvider::custom);
        // Changing the provider empties the field even of a typed key, which belonged to the
        // provider just left.
        QCOMPARE(state.cloud().apiKeyInput(), QString());
        QCOMPARE(state.cloud().baseURLText(), QString("https://api.openai.com/v1"));
        // A custom server's model is the user's to name: none is stored for it.
        QCOMPARE(state.cloud().modelIdText(), QString());
        // The next line reads the settings directly instead of through stored(), so it needs this
        // wait of its own.
        state.waitForPendingWrites();
        // The setting exists and holds an empty string; an absent one would give nullopt and fail
        // here.
        QCOMPARE(m_fixture->userDefaults()->stringValue(K::cloudModelId),
                 std::optional<std::string>(""));
        QCOMPARE(state.cloud().statusMessage(), QString());
    }
};

VANTOREL_APP_TEST(CloudConfigTest)
#include "CloudConfigTest.moc"
