// The cloud provider settings over a real AppState, a real Secret Service (the suite's test
// keyring) and OpenAI-style peers on the loopback interface: which fetch result counts, where
// a custom provider may send, and how keys are saved and removed.
#include "KestrovaApp/state/KeyringWorker.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/inference/LocalhostRunner.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/KeychainService.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/FakeHttpServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUuid>

#include <future>

using namespace vantorel;
namespace K = vantorel::SettingsKeys;
using kestrova::CloudProvider;
using kestrova::test::FakeHttpServer;
using kestrova::test::FakeResponse;
using kestrova::test::RecordedRequest;

namespace {

FakeResponse modelList(const std::vector<std::string>& ids) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& id : ids) {
        data.push_back({{"id", id}, {"object", "model"}});
    }
    return FakeResponse::json(200, {{"object", "list"}, {"data", data}});
}

// Lets every worker and keyring call finish and runs what they posted back.
void settleWorkers() {
    QThreadPool::globalInstance()->waitForDone();
    KeyringWorker::call<int>([] { return 0; });
    QCoreApplication::processEvents();
}

} // namespace

class CloudSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AppStateFixture> m_fixture;
    std::shared_ptr<kestrova::KeychainService> m_keyring;

    AppState& build() {
        auto defaults = m_fixture->userDefaults();
        defaults->setBool(K::isStrictLocalMode, false);
        defaults->setString(K::selectedEngineType, "Cloud / API");
        m_fixture->environment().credentialStore = m_keyring;
        return m_fixture->build();
    }

private slots:
    void init() {
        m_fixture = std::make_unique<test::AppStateFixture>();
        // A service name of this test's own: nothing of another test's keys is seen.
        m_keyring = std::make_shared<kestrova::KeychainService>(
            "org.torvikinc.Vantorel.test." + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    }
    void cleanup() {
        settleWorkers();
        m_fixture.reset();
        for (auto provider : kestrova::allCloudProviders()) {
            m_keyring->deleteAPIKey(std::string(kestrova::rawValue(provider)));
        }
    }

    // A fetch still out when the provider changes publishes nothing for the new provider, and
    // the fetching flag follows the newest fetch; each key reaches its own peer as its header.
    void staleFetchAfterProviderSwitchIsDropped() {
        m_keyring->saveAPIKey("sk-openai-1111", "OpenAI");
        m_keyring->saveAPIKey("custom-token-2222", "Custom OpenAI-Compatible");
        FakeHttpServer slow;
        FakeHttpServer fast;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        slow.on("GET", "/v1/models", [released](const RecordedRequest&) {
            released.wait();
            return modelList({"a-model-1", "a-model-2"});
        });
        fast.on("GET", "/v1/models", modelList({"b-model"}));

        AppState& state = build();
        state.updateCloudConfig(slow.url("/v1"), std::string());
        state.fetchCloudModels();
        QVERIFY(state.cloud().isFetchingModels());
        QVERIFY(slow.waitForRequests(1, std::chrono::seconds(30)));

        state.selectCloudProvider(CloudProvider::custom);
        QCOMPARE(state.cloud().baseURLText(), QString("https://api.openai.com/v1"));
        QTRY_COMPARE(state.cloud().apiKeyInput(), QString("custom-token-2222"));
        state.updateCloudConfig(fast.url("/v1"), std::string());
        state.fetchCloudModels();
        QTRY_VERIFY(!state.cloud().isFetchingModels());
        QCOMPARE(state.cloud().statusMessage(), QString("Loaded 1 model."));
        QCOMPARE(state.cloud().fetchedModels(), QStringList{"b-model"});
        QCOMPARE(state.cloud().modelIdText(), QString("b-model"));

        release.set_value();
        settleWorkers();
        QCOMPARE(state.cloud().fetchedModels(), QStringList{"b-model"});
        QCOMPARE(state.cloud().modelIdText(), QString("b-model"));
        QCOMPARE(state.cloud().statusMessage(), QString("Loaded 1 model."));
        QVERIFY(!state.cloud().isFetchingModels());
        state.waitForPendingWrites();
        QCOMPARE(m_fixture->userDefaults()->stringValue(K::cloudModelId), std::optional<std::string>("b-model"));
        QCOMPARE(m_fixture->userDefaults()->stringValue(K::selectedCloudProvider),
                 std::optional<std::string>("Custom OpenAI-Compatible"));

        QCOMPARE(slow.requests().front().header("Authorization"),
                 std::optional<std::string>("Bearer sk-openai-1111"));
        QCOMPARE(fast.requests().front().header("Authorization"),
                 std::optional<std::string>("Bearer custom-token-2222"));
    }

    // The custom provider without a usable address of its own neither fetches nor answers, and
    // its chat service is never pointed at OpenAI's address.
    void customProviderWithoutItsOwnAddressSendsNothing_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("blank") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("no scheme") << "my-server:8080/v1";
        QTest::newRow("not http") << "ftp://127.0.0.1/v1";
        QTest::newRow("no host") << "https:///v1";
    }
    void customProviderWithoutItsOwnAddressSendsNothing() {
        QFETCH(QString, address);
        FakeHttpServer peer;
        peer.on("GET", "/v1/models", modelList({"m"}));
        m_keyring->saveAPIKey("custom-token-3333", "Custom OpenAI-Compatible");
        {
            AppState& state = build();
            state.selectCloudProvider(CloudProvider::custom);
            state.updateCloudConfig(peer.url("/v1"), std::nullopt);
            state.fetchCloudModels();
            QTRY_COMPARE(state.cloud().statusMessage(), QString("Loaded 1 model."));
            state.updateCloudConfig(address.toStdString(), std::nullopt);
            QCOMPARE(state.cloud().baseURLText(), address);
        }
        // Started again over the stored address, as after a relaunch.
        AppState& state = m_fixture->build();
        QCOMPARE(state.cloud().baseURLText().trimmed(), address.trimmed());
        QCOMPARE(state.cloud().apiKeyInput(), QString("custom-token-3333"));
        state.fetchCloudModels();
        QCOMPARE(state.cloud().statusMessage(),
                 QString("Invalid Base URL (use http:// or https:// with a valid host)."));
        QVERIFY(!state.cloud().isFetchingModels());

        auto* runner = dynamic_cast<kestrova::LocalhostRunner*>(state.inferenceService().get());
        QVERIFY(runner);
        QVERIFY(runner->baseURL().host() != std::optional<std::string>("api.openai.com"));
        QVERIFY_THROWS_EXCEPTION(kestrova::EngineError, runner->validateEndpoint());
        settleWorkers();
        QCOMPARE(peer.requests().size(), std::size_t(1));
    }

    // Save trims and stores in the keyring only; blanks remove the key; while a call is out,
    // a second one is not started.
    void keySaveAndBlankKeyClearing() {
        AppState& state = build();
        state.saveCloudAPIKey("  sk-live-4444\n");
        QVERIFY(state.cloud().isKeyCallPending());
        state.clearCloudAPIKey();
        QTRY_VERIFY(!state.cloud().isKeyCallPending());
        QCOMPARE(state.cloud().statusMessage(), QString("API key saved to the system keyring for OpenAI."));
        QCOMPARE(state.cloud().apiKeyInput(), QString("sk-live-4444"));
        QCOMPARE(m_keyring->loadAPIKey("OpenAI"), std::optional<std::string>("sk-live-4444"));
        state.waitForPendingWrites();
        QVERIFY(test::filesContaining(m_fixture->folder(), "sk-live-4444").empty());

        state.saveCloudAPIKey(" \t ");
        QTRY_VERIFY(!state.cloud().isKeyCallPending());
        QCOMPARE(state.cloud().statusMessage(),
                 QString("API key removed from the system keyring for OpenAI."));
        QCOMPARE(state.cloud().apiKeyInput(), QString());
        QCOMPARE(m_keyring->loadAPIKey("OpenAI"), std::nullopt);
    }

    // A key result that arrives after the user has gone to another provider is dropped; the
    // field then shows the new provider's own stored key.
    void keyResultForAProviderLeftIsDropped() {
        m_keyring->saveAPIKey("gsk-groq-5555", "Groq");
        AppState& state = build();
        state.cloud().setApiKeyInput("sk-typed-6666");
        state.saveCloudAPIKey(state.cloud().apiKeyInput());
        state.selectCloudProvider(CloudProvider::groq);
        QCOMPARE(state.cloud().apiKeyInput(), QString());
        QTRY_VERIFY(!state.cloud().isKeyCallPending());
        settleWorkers();
        QCOMPARE(state.cloud().apiKeyInput(), QString("gsk-groq-5555"));
        QCOMPARE(state.cloud().statusMessage(), QString());
        QCOMPARE(m_keyring->loadAPIKey("OpenAI"), std::optional<std::string>("sk-typed-6666"));
        QCOMPARE(state.currentModelIdentifier(), QString("Groq: ") + state.cloud().modelIdText());
    }
};

VANTOREL_APP_TEST(CloudSettingsTest)
#include "CloudSettingsTest.moc"
