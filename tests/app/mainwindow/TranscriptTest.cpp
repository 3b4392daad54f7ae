// The transcript keeps the newest message in view: after each answer streamed into a chat
// longer than the window, when the window comes back to a long chat, and in the very frame
// that shows an answer grown by a piece.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SessionState.h"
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

        // The last answer grows by lines, as a streamed piece makes it; the frame drawn next,
        // with no turn of the event loop before it, shows the grown answer at the end of the
        // view, not a frame with the new lines below the view and a second with the view moved.
        const std::string answer = state.messages(chat).back().id;
        const qreal heightBefore = transcript->property("contentHeight").toDouble();
        state.sessionStateFor(chat)->messages().update(
            answer, [&paragraph](kestrova::ChatMessage& shown) {
                shown.content += "\n\nClause 9 " + paragraph;
            });
        window->grabWindow();
        QVERIFY(transcript->property("contentHeight").toDouble() > heightBefore);
        QVERIFY(transcript->property("atYEnd").toBool());
    }
};

VANTOREL_APP_TEST(TranscriptTest)
#include "TranscriptTest.moc"
