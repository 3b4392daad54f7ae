// Which session a window shows and when it changes, the unsent text it keeps per session, and
// what the input bar sends.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

// The state of a window whose every question waits at the confirmation card.
AppState& buildHoldingEveryQuestion(test::ScriptedAppState& scripted) {
    // With a threshold of 0 a submitted question is held until it is confirmed or cancelled. It is
    // written before build() so that the state starts with it.
    scripted.fixture().userDefaults()->setInteger("KestrovaAI.preflightThreshold", 0);
    return scripted.build();
}

// The session is resolved first, since the typed text is kept under the window's session. The hold
// is not in place when this returns, so callers wait for hasPendingPreflight().
void ask(MainWindowController& controller, const QString& question) {
    controller.resolveInitialWindowSession();
    controller.setInputText(question);
    controller.submitMessage();
}

} // namespace

// Each slot builds its own state and controller, so drafts, sessions and held questions do not
// carry over. Slots that submit a question use the scripted state, and the others the plain
// fixture.
class MainWindowControllerTest : public QObject {
    Q_OBJECT

private slots:
    void windowForAVanishedSessionSettlesOnTheActiveMattersFirst() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        const std::size_t sessions = state.sessionList().size();
        MainWindowController controller(state, "no-such-session");
        // The constructor takes the id as given; it is only resolving that finds no such session
        // and replaces it.
        QCOMPARE(controller.viewState()->activeSessionId(), std::string("no-such-session"));

        controller.resolveInitialWindowSession();

        const auto first = state.sessions(ss(state.activeMatterId())).front();
        QCOMPARE(controller.viewState()->activeSessionId(), first.id);
        QCOMPARE(controller.activeSessionId(), first.id);
        // The fallback picks an existing session and does not create one.
        QCOMPARE(state.sessionList().size(), sessions);
    }

    void switchingToAnotherMattersSessionMovesTheActiveMatterOnly() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        const kestrova::Matter other = state.createMatter(std::string("Harbor Lease"), false);
        const kestrova::ChatSession there = state.createSession("Lease", {}, other.id, false);
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        // Counted after the window has resolved and the target session exists, so a difference
        // later could only come from the switch.
        const std::size_t sessions = state.sessionList().size();
        QSignalSpy sessionChanges(&controller, &MainWindowController::activeSessionChanged);

        controller.switchToSession(there);

        QCOMPARE(ss(state.activeMatterId()), other.id);
        QCOMPARE(controller.activeSessionId(), there.id);
        QCOMPARE(state.selectedSession()->id, there.id);
        QCOMPARE(state.sessionList().size(), sessions);
        // Only a lower bound is checked: the switch changes matter and session, and the number of
        // signals is not part of the rule.
        QVERIFY(sessionChanges.count() >= 1);
    }

    void unsentTextFollowsItsSession() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        // Held as a copy, because the window's active id changes with the switches below.
        const std::string a = controller.activeSessionId();
        const kestrova::ChatSession b = state.createSession("B", {}, std::nullopt, false);

        controller.setInputText("termination clause in A");
        controller.switchToSession(b);
        QCOMPARE(controller.inputText(), QString());
        // The draft is filed under the session being left, while the field already shows the draft
        // of the one entered, here nothing.
        QCOMPARE(controller.draftInputBySession().at(a), QString("termination clause in A"));

        controller.switchToSession(qs(a));
        QCOMPARE(controller.inputText(), QString("termination clause in A"));

        // Leaving a session with an empty field drops its entry.
        controller.setInputText({});
        controller.switchToSession(b);
        QVERIFY(!controller.draftInputBySession().count(a));
    }

    void inputBarSendsTrimmedTextAndNothingBlank() {
        test::ScriptedAppState scripted;
        // With a threshold of -1 the question goes out without stopping at the card, so the
        // message appears below with no confirmation.
        scripted.fixture().userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        AppState& state = scripted.build();
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        const std::string session = controller.activeSessionId();

        controller.setInputText(" \n\t ");
        QVERIFY(!controller.canSubmit());
        controller.submitMessage();
        // A refused submit changes nothing: the blank text stays in the field exactly as typed.
        QCOMPARE(controller.inputText(), QString(" \n\t "));
        QVERIFY(state.messages(session).empty());

        controller.setInputText("  Who are the parties?\n");
        QVERIFY(controller.canSubmit());
        controller.submitMessage();
        QCOMPARE(controller.inputText(), QString());
        // Sending also removes the session's stored draft, so coming back to it does not bring the
        // sent text up again.
        QVERIFY(!controller.draftInputBySession().count(session));
        // The field empties at once, but the message reaches the session later, so this has to
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!state.messages(session).empty(), 10000);
        QCOMPARE(state.messages(session).front().content, std::string("Who are the parties?"));
    }

    void cancellingAHeldQuestionRestoresItOnlyIntoAnEmptyField_data() {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("fieldAfterCancel");
        QTest::newRow("empty field") << "" << "Which party may terminate?";
        // Two spaces count as empty, so the restored question replaces them instead of being added
        // after them.
        QTest::newRow("blank field") << "  " << "Which party may terminate?";
        QTest::newRow("new text kept") << "notice period" << "notice period";
    }
    void cancellingAHeldQuestionRestoresItOnlyIntoAnEmptyField() {
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, fieldAfterCancel);
        test::ScriptedAppState scripted;
        AppState& state = buildHoldingEveryQuestion(scripted);
        MainWindowController controller(state, {});
        ask(controller, "Which party may terminate?");
        QTRY_VERIFY(controller.sessionState()->hasPendingPreflight());

        // Stands for typing while the card is up: submitting has emptied the field, and cancelling
        // looks at what it holds by then.
        controller.setInputText(typedMeanwhile);
        controller.cancelPending();

        QVERIFY(!controller.sessionState()->hasPendingPreflight());
        QCOMPARE(controller.inputText(), fieldAfterCancel);
        // A held question is not yet a message, so cancelling leaves the session without a trace
        // of it.
        QVERIFY(state.messages(controller.activeSessionId()).empty());
    }

    // The card's mode buttons hand over the mode picked; the held request takes it, and only it.
    void theCardsModePickChangesTheHeldRequest() {
        test::ScriptedAppState scripted;
        AppState& state = buildHoldingEveryQuestion(scripted);
        MainWindowController controller(state, {});
        ask(controller, "Which party may terminate?");
        QTRY_VERIFY(controller.sessionState()->hasPendingPreflight());
        const std::string session = controller.activeSessionId();

        // Picks the other mode first, so that returning to AutoElastic below is a real change. The
        // interface's ManualCap arrives in the held request as the engine's manual mode.
        controller.changePendingMode(Modes::BudgetMode::ManualCap);
        QCOMPARE(state.pendingPreflight(session)->mode, kestrova::TokenBudgetMode::manual);
        controller.changePendingMode(Modes::BudgetMode::AutoElastic);
        QCOMPARE(state.pendingPreflight(session)->mode, kestrova::TokenBudgetMode::autoElastic);
        // The app-wide mode is separate from the held request's own.
        QCOMPARE(state.tokenBudgetMode(), kestrova::TokenBudgetMode::autoElastic);
    }

    void placeholderWithoutDocuments() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        // With no document attached there is no title to name, so the general prompt is shown.
        QCOMPARE(controller.inputPlaceholder(),
                 QString("Chat directly or attach documents above..."));
    }
};

VANTOREL_APP_TEST(MainWindowControllerTest)
#include "MainWindowControllerTest.moc"
