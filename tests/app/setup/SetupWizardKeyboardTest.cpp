// The setup wizard from the keyboard alone: Tab goes round every control of the model
// selection page in reading order, each with a name and a role for a screen reader and its
// focus drawn; Space chooses a model and a precision, Return on a choice installs, Return on a
// focused button presses that button.
#include "tests/app/setup/KeyboardWalk.h"
#include "tests/app/setup/SheetRig.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/LayoutShape.h"

#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

class SetupWizardKeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SheetRig> m_rig;
    QQuickWindow* m_window = nullptr;

    QObject* sheet() const {
        QQuickItem* loader = QmlHarness::item(m_window, "setupWizardLoader");
        return loader ? loader->findChild<QObject*>("setupWizardSheet") : nullptr;
    }
    QQuickItem* sheetContent() const {
        return sheet() ? sheet()->property("contentItem").value<QQuickItem*>() : nullptr;
    }
    QObject* wizard() const { return sheet()->property("wizard").value<QObject*>(); }
    bool shown(const char* name) const { return QmlHarness::shownItem(m_window, name); }

    AppState& openWizard() {
        m_window = m_rig->open();
        if (m_window) {
            m_rig->state().setIsShowingSetupWizard(true);
        }
        return m_rig->state();
    }

private slots:
    void init() { m_rig = std::make_unique<SheetRig>(); }
    void cleanup() {
        m_rig.reset();
        m_window = nullptr;
    }

    void tabGoesRoundTheSelectionPage() {
        openWizard();
        QTRY_VERIFY(shown("setupModelSelectionPage"));

        const QList<QQuickItem*> controls = interactiveItems(sheetContent());
        QStringList hidden;
        const QList<QQuickItem*> round = tabRound(m_window, &hidden);
        // The page scrolls to show the control that takes the focus.
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join("; ")));
        QCOMPARE(describeAll(round).size(), controls.size());
        for (QQuickItem* control : controls) {
            QVERIFY2(round.contains(control), qPrintable(describe(control) + " not reached; " +
                                                         describeAll(round).join(", ")));
        }
        // Five models, two precisions, "Cancel" and "Install & Start Model".
        QCOMPARE(controls.size(), 9);
        const QString orderFault = readingOrderFault(round);
        QVERIFY2(orderFault.isEmpty(), qPrintable(orderFault));
        for (QQuickItem* control : round) {
            control->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY2(showsFocus(control), qPrintable(describe(control)));
        }
        const QStringList unnamed = unnamedControls(controls);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
    }

    // From the choice to the installed model by key presses alone, through the Strict Local
    // Mode refusal and its one-time allowance.
    void installByKeysAlone() {
        m_rig->peers().setModels({}, {"qwen3.5:2b-q8_0"});
        m_rig->peers().setPullLines({"{\"status\":\"pulling manifest\"}",
                               "{\"status\":\"pulling 1234\",\"total\":100,\"completed\":100}",
                               "{\"status\":\"success\"}"});
        AppState& state = openWizard();
        QTRY_VERIFY(shown("setupModelSelectionPage"));

        QVERIFY(tabTo(m_window, "quantization_q8_0"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(wizard()->property("selectedQuantization").toString(), QString("q8_0"));
        // Round to the first model row.
        QVERIFY(tabTo(m_window, "setupModelRow"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(wizard()->property("selectedModelId").toString(), QString("qwen3.5:2b"));
        // The chosen row keeps the focus, drawn.
        QCOMPARE(m_window->activeFocusItem()->objectName(), QString("setupModelRow"));
        QVERIFY(showsFocus(m_window->activeFocusItem()));
        saveScreenshot(m_window, "wizard-keys-row-focused");

        // Return on the chosen row installs; Strict Local Mode refuses the pull.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(shown("allowSetupDownloadsButton"));
        QVERIFY(tabTo(m_window, "allowSetupDownloadsButton"));
        saveScreenshot(m_window, "wizard-keys-allow-focused");
        QTest::keyClick(m_window, Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(shown("setupSuccessPage"), 30000);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!sheet());
        QVERIFY(!state.isShowingSetupWizard());
        QCOMPARE(state.activeOllamaModelTag(), QString("qwen3.5:2b-q8_0"));
    }

    // Return on the focused "Cancel" closes the wizard; it does not install.
    void returnPressesTheFocusedButton() {
        AppState& state = openWizard();
        QTRY_VERIFY(shown("setupModelSelectionPage"));
        QVERIFY(tabTo(m_window, "setupCancelButton"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!sheet());
        QVERIFY(!state.isShowingSetupWizard());
        QVERIFY(!state.setup().isSettingUpOllama());
        for (const auto& request : m_rig->peers().ollama().http().requests()) {
            QVERIFY(request.path != "/api/pull");
        }
    }
};

VANTOREL_APP_TEST(SetupWizardKeyboardTest)
#include "SetupWizardKeyboardTest.moc"
