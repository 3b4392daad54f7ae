// The transcript keeps the newest message in view: after each answer streamed into a chat
// longer than the window, and when the window comes back to a long chat.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using kestrova::test::InferenceScript;
using test::QmlHarness;

class TranscriptTest : public QObject {
    Q_OBJECT

private slots:
    void newestMessageStaysInView() {
        test::ScriptedAppState scripted;
        scripted.fixture().userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        AppState& state = scripted.build();
        const std::string paragraph(600, 'x');
        scripted.service().setDefaultScript(InferenceScript()
                                                .content("Clause 4 " + paragraph)
                                                .pause(std::chrono::milliseconds(20))
                                                .content(" and clause 9 " + paragraph));
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        MainWindowController* controller = harness.scene().controller(0);
        QQuickItem* transcript = QmlHarness::item(window, "transcript");
        const std::string chat = controller->activeSessionId();

        for (int question = 1; question <= 5; ++question) {
            controller->setInputText(QStringLiteral("Question %1?").arg(question));
            controller->submitMessage();
            QTRY_VERIFY(!controller->isGenerating() &&
                        state.messages(chat).size() == static_cast<std::size_t>(2 * question));
            QTRY_VERIFY(transcript->property("atYEnd").toBool());
        }
        QVERIFY(transcript->property("contentHeight").toDouble() > transcript->height());

        // Away to another chat and back: the long one opens at its end again.
        const kestrova::ChatSession other = state.createSession("Other", {}, std::nullopt, false);
        controller->switchToSession(other);
        QTRY_COMPARE(transcript->property("count").toInt(), 0);
        controller->switchToSession(QString::fromStdString(chat));
        QTRY_COMPARE(transcript->property("count").toInt(), 10);
        QTRY_VERIFY(transcript->property("atYEnd").toBool());
    }
};

VANTOREL_APP_TEST(TranscriptTest)
#include "TranscriptTest.moc"
