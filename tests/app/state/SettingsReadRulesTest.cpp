// The read rules of the stored settings: what each stored value reads as, and that a state
// built over them starts with those values.
#include "KestrovaApp/state/SettingsReader.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QTest>

using namespace vantorel;
namespace K = vantorel::SettingsKeys;
using Value = kestrova::UserDefaults::Value;

// Lets the variant type be used as a test column and read back with QFETCH; it has to stand before
// the first such use.
Q_DECLARE_METATYPE(Value)

class SettingsReadRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The stored text is searched for known words, in any case. "embedded-ollama" holds two of
    // them and reads as Embedded, so that word has to be tried first. Text with no known word
    // reads as Ollama.
    void engineTypeIsReadByItsWords_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("raw value") << "LM Studio" << "LM Studio";
        QTest::newRow("ollama in any case") << "my OLLAMA box" << "Ollama";
        QTest::newRow("lmstudio") << "LMStudio" << "LM Studio";
        QTest::newRow("api") << "some api" << "Cloud / API";
        QTest::newRow("embedded before ollama") << "embedded-ollama" << "Embedded";
        QTest::newRow("no known word") << "something" << "Ollama";
    }
    void engineTypeIsReadByItsWords() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        kestrova::UserDefaults defaults;
        defaults.setString(K::selectedEngineType, stored.toStdString());
        // Compared as the label, which is also the form in which the engine is stored.
        QCOMPARE(rawValueText(readStoredSettings(defaults, 16).engine), expected);
    }

    void storedValuesOfTheWrongKindReadAsDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Value>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // For the ceiling, 0 and -5 both read as the default of 16384, and so does the text
        // "4096": a number stored as text is not converted.
        QTest::newRow("ceiling 0") << K::elasticCeilingTokens << Value(std::int64_t{0}) << "ceiling" << 16384;
        QTest::newRow("ceiling negative") << K::elasticCeilingTokens << Value(std::int64_t{-5}) << "ceiling" << 16384;
        QTest::newRow("ceiling text") << K::elasticCeilingTokens << Value(std::string("4096")) << "ceiling" << 16384;
        QTest::newRow("ceiling 4096") << K::elasticCeilingTokens << Value(std::int64_t{4096}) << "ceiling" << 4096;
        QTest::newRow("cap 0") << K::manualMaxOutputTokens << Value(std::int64_t{0}) << "cap" << 8192;
        // 45 is a number but not an accepted threshold, so it reads as 15, while -1, 0 and 30 are
        // kept. The text "0" also reads as 15; had it been converted it would give 0, which is a
        // valid threshold of its own.
        QTest::newRow("threshold 45") << K::preflightThreshold << Value(std::int64_t{45}) << "threshold" << 15;
        QTest::newRow("threshold -1") << K::preflightThreshold << Value(std::int64_t{-1}) << "threshold" << -1;
        QTest::newRow("threshold 0") << K::preflightThreshold << Value(std::int64_t{0}) << "threshold" << 0;
        QTest::newRow("threshold 30") << K::preflightThreshold << Value(std::int64_t{30}) << "threshold" << 30;
        QTest::newRow("threshold text") << K::preflightThreshold << Value(std::string("0")) << "threshold" << 15;
        // Only a stored boolean can turn strict mode off. The text "false" leaves it on, so a
        // damaged value ends on the stricter side.
        QTest::newRow("strict text") << K::isStrictLocalMode << Value(std::string("false")) << "strict" << 1;
        QTest::newRow("strict off") << K::isStrictLocalMode << Value(false) << "strict" << 0;
        QTest::newRow("mode manual") << K::tokenBudgetMode << Value(std::string("Manual Cap")) << "manual" << 1;
        // The mode is matched by its whole label, so "manual" is not taken for "Manual Cap".
        QTest::newRow("mode other") << K::tokenBudgetMode << Value(std::string("manual")) << "manual" << 0;
    }
    void storedValuesOfTheWrongKindReadAsDefaults() {
        QFETCH(QString, key);
        QFETCH(Value, stored);
        QFETCH(QString, field);
        QFETCH(int, expected);
        kestrova::UserDefaults defaults;
        defaults.set(key.toStdString(), stored);
        const StoredSettings s = readStoredSettings(defaults, 16);
        // Turns each setting into an int under a short name, so that one table of rows can cover
        // settings of different types. at() throws on a name that isn't listed, so a misspelt row
        // can't pass unnoticed.
        const std::map<QString, int> read{
            {"ceiling", s.elasticCeilingTokens},
            {"cap", s.manualMaxOutputTokens},
            {"threshold", kestrova::rawValue(s.preflightThreshold)},
            {"strict", s.isStrictLocalMode ? 1 : 0},
            {"manual", s.tokenBudgetMode == kestrova::TokenBudgetMode::manual ? 1 : 0}};
        QCOMPARE(read.at(field), expected);
    }

    // A blank address reads as the provider's default, except for the custom provider, whose
    // default is OpenAI's address: its cleared address stays cleared (its token is not for
    // OpenAI). An absent one is the visible starting point, as when the provider is chosen.
    void blankCloudSettingsReadAsTheProvidersDefaults() {
        struct Case {
            const char* provider;
            std::optional<std::string> stored;
            std::string expected;
        };
        const std::string openAI(kestrova::defaultBaseURL(kestrova::CloudProvider::openai));
        // The two rows for the custom provider differ only in whether an address is stored. An
        // absent one gives OpenAI's address and an empty one stays empty, so the reader must tell
        // the two apart.
        const Case cases[] = {
            {"Groq", "", std::string(kestrova::defaultBaseURL(kestrova::CloudProvider::groq))},
            {"Custom OpenAI-Compatible", std::nullopt, openAI},
            {"Custom OpenAI-Compatible", "", ""},
        };
        for (const Case& c : cases) {
            kestrova::UserDefaults defaults;
            defaults.setString(K::selectedCloudProvider, c.provider);
            // No value here means that the key is not written at all, which is not the same as
            // writing an empty string.
            if (c.stored) {
                defaults.setString(K::cloudBaseURL, *c.stored);
            }
            defaults.setString(K::cloudModelId, "");
            const StoredSettings s = readStoredSettings(defaults, 16);
            // The default address depends on the provider, so the provider is checked first; a
            // misread name would otherwise show up as a wrong address.
            QCOMPARE(std::string(kestrova::rawValue(s.cloudProvider)), std::string(c.provider));
            QCOMPARE(s.cloudBaseURL, c.expected);
        }
    }

    // An absent or empty model id reads as the provider's first suggested model; the custom
    // provider's suggestions are examples only, so it reads as "gpt-4o". A stored id stays.
    void cloudModelIdReadsAsStoredElseTheProvidersDefault_data() {
        // The names in the first column must match the stored labels exactly, as they are written
        // to the defaults unchanged.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("defaultModel");
        QTest::newRow("openai") << "OpenAI" << "gpt-4o";
        QTest::newRow("anthropic") << "Anthropic (Claude)" << "claude-sonnet-4-5";
        QTest::newRow("gemini") << "Google Gemini" << "gemini-2.5-flash";
        QTest::newRow("openrouter") << "OpenRouter" << "anthropic/claude-sonnet-4";
        QTest::newRow("groq") << "Groq" << "llama-3.3-70b-versatile";
        QTest::newRow("custom") << "Custom OpenAI-Compatible" << "gpt-4o";
    }
    void cloudModelIdReadsAsStoredElseTheProvidersDefault() {
        QFETCH(QString, provider);
        QFETCH(QString, defaultModel);
        const std::optional<std::string> absent;
        // Each provider is tried with no id, an empty one and one of the user's own. "my-model:7b"
        // is none of the defaults listed above, so a stored id is kept without being checked
        // against them.
        for (const auto& [stored, expected] :
             std::vector<std::pair<std::optional<std::string>, QString>>{
                 {absent, defaultModel}, {"", defaultModel}, {"my-model:7b", "my-model:7b"}}) {
            kestrova::UserDefaults defaults;
            defaults.setString(K::selectedCloudProvider, provider.toStdString());
            if (stored) {
                defaults.setString(K::cloudModelId, *stored);
            }
            const StoredSettings s = readStoredSettings(defaults, 16);
            QCOMPARE(QString::fromStdString(s.cloudModelId), expected);
        }
    }

    // Choosing the custom provider leaves its model id blank; the next start shows "gpt-4o".
    void customProviderChosenBlankStartsAgainWithGpt4o() {
        // The stored settings outlive destroy(), so a second build() on the same fixture acts as
        // the next start of the application.
        test::AppStateFixture fixture;
        fixture.build().selectCloudProvider(kestrova::CloudProvider::custom);
        fixture.state().waitForPendingWrites();
        // The blank id itself is stored; "gpt-4o" appears only when it is read again.
        QCOMPARE(fixture.userDefaults()->stringValue(K::cloudModelId), std::string());
        fixture.destroy();
        QCOMPARE(fixture.build().cloud().modelIdText(), QString("gpt-4o"));
    }

    void earlierActiveMatterKeyIsReadAndWrittenUnderTheNewKey() {
        test::AppStateFixture fixture;
        fixture.build();
        const auto matter = fixture.state().createMatter(std::string("Acme v. Beta"), true);
        fixture.state().waitForPendingWrites();
        // The state is gone before its stored keys are changed, so it can't write the new key
        // again in between.
        fixture.destroy();
        // With the new key removed, the Matter's id can only be found under the earlier one.
        fixture.userDefaults()->removeObject(K::activeMatterId);
        fixture.userDefaults()->setString(K::earlierActiveMatterId, matter.id);
        AppState& state = fixture.build();
        QCOMPARE(state.activeMatterId().toStdString(), matter.id);
        state.waitForPendingWrites();
        // Nothing was chosen after the second start, so building the state must itself have
        // written the id under the new key.
        QCOMPARE(fixture.userDefaults()->stringValue(K::activeMatterId), matter.id);
    }

    void assigningTheSameThresholdAgainStillWritesIt() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        state.setPreflightThresholdValue(30);
        state.waitForPendingWrites();
        // The key is removed behind the state's back, while the state still holds 30. A setter
        // that returned early on an equal value would leave the key missing, and the last check
        // would find nothing stored.
        fixture.userDefaults()->removeObject(K::preflightThreshold);
        state.setPreflightThresholdValue(30);
        state.waitForPendingWrites();
        QCOMPARE(fixture.userDefaults()->integerValue(K::preflightThreshold), std::int64_t{30});
    }
};

VANTOREL_APP_TEST(SettingsReadRulesTest)
#include "SettingsReadRulesTest.moc"
