// Saving a key on a desktop without a Secret Service: the failure is shown and the key is kept
// nowhere else. The keyring library binds to the first bus it meets for the life of the
// process, so the check runs in a child process of this executable whose session bus has no
// Secret Service (and no bus daemon at all).
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/KeychainService.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;
namespace K = vantorel::SettingsKeys;

namespace {

constexpr const char* childVariable = "VANTOREL_TEST_WITHOUT_SECRET_SERVICE";
const std::string secret = "sk-never-on-disk-7f3a91";

} // namespace

class KeySaveWithoutSecretServiceTest : public QObject {
    Q_OBJECT

private slots:
    void savingFailsAndKeepsNothing() {
        if (!qEnvironmentVariableIsSet(childVariable)) {
            QTemporaryDir nowhere;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(childVariable, "1");
            environment.insert("DBUS_SESSION_BUS_ADDRESS",
                               "unix:path=" + nowhere.filePath("no-bus-here"));
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--test-class", "KeySaveWithoutSecretServiceTest", "savingFailsAndKeepsNothing"});
            QVERIFY(child.waitForFinished(120000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     output.constData());
            return;
        }

        test::AppStateFixture fixture;
        fixture.userDefaults()->setString(K::selectedEngineType, "Cloud / API");
        fixture.environment().credentialStore = std::make_shared<kestrova::KeychainService>();
        AppState& state = fixture.build();
        state.cloud().setApiKeyInput(QString::fromStdString(secret));
        state.saveCloudAPIKey(state.cloud().apiKeyInput());
        QTRY_VERIFY_WITH_TIMEOUT(!state.cloud().isKeyCallPending(), 60000);
        QVERIFY2(state.cloud().statusMessage().startsWith(
                     "Failed to save API key: Failed to save API key in keyring ("),
                 qPrintable(state.cloud().statusMessage()));
        QVERIFY(!state.cloud().statusMessage().contains(QString::fromStdString(secret)));
        // Only the field still holds what was typed.
        QCOMPARE(state.cloud().apiKeyInput(), QString::fromStdString(secret));
        fixture.destroy();
        QVERIFY(test::filesContaining(fixture.folder(), secret).empty());
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QByteArray folder = qgetenv(variable);
            if (!folder.isEmpty()) {
                QVERIFY2(test::filesContaining(folder.toStdString(), secret).empty(), variable);
            }
        }
    }
};

VANTOREL_APP_TEST(KeySaveWithoutSecretServiceTest)
#include "KeySaveWithoutSecretServiceTest.moc"
