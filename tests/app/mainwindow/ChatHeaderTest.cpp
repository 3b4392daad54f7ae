// The chat header names the model that answers, and follows a change of engine or model at
// once.
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using test::QmlHarness;

class ChatHeaderTest : public QObject {
    Q_OBJECT

private slots:
    void modelLineFollowsTheEngine() {
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        QQuickItem* line = QmlHarness::shownItem(window, "modelIdentifier");
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), state.currentModelIdentifier());

        state.setEngine(EngineType::ollama, std::string("llama3:8b"));
        QTRY_COMPARE(line->property("text").toString(), state.currentModelIdentifier());
        QVERIFY(line->property("text").toString().contains("llama3:8b"));
        state.setEngine(EngineType::lmStudio, std::nullopt);
        QTRY_COMPARE(line->property("text").toString(), state.currentModelIdentifier());
    }
};

VANTOREL_APP_TEST(ChatHeaderTest)
#include "ChatHeaderTest.moc"
