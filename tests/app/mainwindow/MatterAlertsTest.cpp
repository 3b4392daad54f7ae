// The window's Matter alerts: "Create" makes the typed Matter the window's, a blank name still
// makes one, "Save" renames the window's Matter, and the alert in the window opens and closes
// with its flag.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTest>

using namespace vantorel;

// The alerts object holds a flag for each alert and one name draft that they share. The first
// slots set flag and draft by hand, call the action a button would trigger, and read the outcome
// from AppState and the controller. The last slot opens a real window through the QML harness and
// checks the binding in both directions: setting the flag brings up the dialog, and rejecting the
// dialog lowers the flag and empties the draft.
class MatterAlertsTest : public QObject {
    Q_OBJECT

private slots:
    void createMakesTheNewMatterTheWindows_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("named") << "Harbor Lease";
        QTest::newRow("blank") << "";
    }
    void createMakesTheNewMatterTheWindows() {
        QFETCH(QString, typed);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        const std::size_t matters = state.matterList().size();
        MatterAlerts& alerts = *controller.matterAlerts();
        alerts.setIsShowingNewMatterAlert(true);
        alerts.setMatterNameDraft(typed);

        alerts.create();

        QCOMPARE(state.matterList().size(), matters + 1);
        const kestrova::Matter created = state.activeMatter();
        // A blank draft is replaced by some non-empty name. Which one is left open, so only the
        // typed name is compared exactly.
        QVERIFY(!created.name.empty());
        if (!typed.isEmpty()) {
            QCOMPARE(created.name, typed.toStdString());
        }
        QCOMPARE(controller.activeMatterId(), created.id);
        // The window must move to a session of the new Matter as well; staying on the old session
        // would leave it showing another Matter's chat.
        QCOMPARE(controller.activeSession()->matterId, created.id);
        QCOMPARE(alerts.matterNameDraft(), QString());
        QVERIFY(!alerts.isShowingNewMatterAlert());
    }

    void saveRenamesTheWindowsMatterAndCancelKeepsIt() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        MatterAlerts& alerts = *controller.matterAlerts();
        const std::string before = state.activeMatter().name;

        alerts.setMatterNameDraft("Estate of Ruiz");
        alerts.cancel();
        QCOMPARE(state.activeMatter().name, before);
        // Cancelling clears the shared draft, so the next alert does not start with the abandoned
        // name.
        QCOMPARE(alerts.matterNameDraft(), QString());

        alerts.setIsShowingRenameMatterAlert(true);
        alerts.setMatterNameDraft("Estate of Ruiz");
        alerts.save();
        QCOMPARE(state.activeMatter().name, std::string("Estate of Ruiz"));
        QVERIFY(!alerts.isShowingRenameMatterAlert());
    }

    void alertInTheWindowFollowsItsFlag() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        test::QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        MatterAlerts& alerts = *harness.scene().controller(0)->matterAlerts();
        // Made when first shown, gone once closed.
        QVERIFY(!window->findChild<QObject*>("newMatterAlert"));

        alerts.setIsShowingNewMatterAlert(true);
        // A QPointer turns null when the dialog is destroyed, so the wait after closing can test
        // it without touching a dead object.
        QPointer<QObject> dialog;
        // The lookup is repeated on each try, because the dialog is made only some time after the
        // flag is set.
        QTRY_VERIFY((dialog = window->findChild<QObject*>("newMatterAlert")) &&
                    dialog->property("visible").toBool());
        // Escape, like Cancel, closes it and clears what was typed.
        alerts.setMatterNameDraft("Harbor Lease");
        QMetaObject::invokeMethod(dialog, "reject");
        // Either outcome counts as closed: the dialog is already destroyed, or it still exists but
        // is no longer visible.
        QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
        QVERIFY(!alerts.isShowingNewMatterAlert());
        QCOMPARE(alerts.matterNameDraft(), QString());
    }
};

VANTOREL_APP_TEST(MatterAlertsTest)
#include "MatterAlertsTest.moc"
