// The start reads the transcript of the chat it shows; the other chats' transcripts come from a
// worker a moment later, and anything a chat gained meanwhile stays after its history.
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/ScriptedInferenceService.h"

#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

class StartTranscriptsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void otherChatsArriveWithTheirOrderKept() {
        AppStateFixture fixture;
        auto service = std::make_shared<kestrova::test::ScriptedInferenceService>("test-embedding");
        fixture.environment().inferenceService = service;
        fixture.environment().embeddingService = service;
        fixture.userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        std::filesystem::create_directories(fixture.databasePath().parent_path());
        {
            kestrova::SQLiteDatabase database(fixture.databasePath().string());
            kestrova::VectorStore store(database);
            for (const auto& [id, updated] : {std::pair{"s-shown", 30.0}, std::pair{"s-other", 20.0},
                                              std::pair{"s-deleted", 10.0}}) {
                store.saveChatSession(kestrova::ChatSession(id, id, {}, "Ollama: qwen3:8b", true,
                                                            "general", kestrova::Date{updated},
                                                            kestrova::Date{updated}));
                for (int m = 0; m < 3; ++m) {
                    store.saveChatMessage(kestrova::ChatMessage(
                        std::string(id) + "-" + std::to_string(m), id,
                        m % 2 ? kestrova::ChatMessage::Role::assistant
                              : kestrova::ChatMessage::Role::user,
                        "earlier " + std::to_string(m), std::nullopt, {},
                        kestrova::Date{updated + m}));
                }
            }
        }
        AppState& state = fixture.build();
        QCOMPARE(state.selectedSessionId(), QString("s-shown"));
        QCOMPARE(state.messages("s-shown").size(), std::size_t(3));
        // Before the other transcripts come in: a question in one chat, another chat deleted.
        service->enqueue(kestrova::test::InferenceScript().content("Answer."));
        QVERIFY(state.enqueueMessageRun("A new question", "s-other", true));
        state.deleteSession("s-deleted");

        const auto contents = [&](const std::string& sessionId) {
            QStringList texts;
            for (const auto& message : state.messages(sessionId)) {
                texts << QString::fromStdString(message.content);
            }
            return texts;
        };
        QTRY_COMPARE(contents("s-other"), (QStringList{"earlier 0", "earlier 1", "earlier 2",
                                                       "A new question", "Answer."}));
        QVERIFY(!state.session("s-deleted"));
        QVERIFY(state.messages("s-deleted").empty());
        QCOMPARE(state.errorMessage(), QString());
    }
};

VANTOREL_APP_TEST(StartTranscriptsTest)
#include "StartTranscriptsTest.moc"
