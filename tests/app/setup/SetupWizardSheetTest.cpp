// The setup wizard as the main window presents it, walked through the setup states of real
// runs against the fake peers: the page, banner and buttons shown, the sheet's height, the
// Return and Escape keys, and a screenshot of each page for a person to look at.
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/setup/SetupPeers.h"
#include "tests/app/setup/SheetRig.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/LayoutShape.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaApp/state/ModelOptionRows.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/platform/UserDefaults.h"

#include <QDir>
#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
namespace K = vantorel::SettingsKeys;

class SetupWizardSheetTest : public QObject {
    Q_OBJECT

    QQuickWindow* m_window = nullptr;

    bool shown(const char* name) { return QmlHarness::shownItem(m_window, name) != nullptr; }
    QString shownText(const char* name) {
        QQuickItem* item = QmlHarness::shownItem(m_window, name);
        return item ? item->property("text").toString() : QString();
    }
    QObject* sheet() {
        QQuickItem* loader = QmlHarness::item(m_window, "setupWizardLoader");
        return loader ? loader->findChild<QObject*>("setupWizardSheet") : nullptr;
    }
    // The page, the footer's buttons and the height that the sheet shows now.
    void expectShown(const char* page, bool install, bool startChatting, int height) {
        for (const char* name : {"setupModelSelectionPage", "setupProgressPage", "setupSuccessPage"}) {
            QCOMPARE(shown(name), qstrcmp(name, page) == 0);
        }
        QCOMPARE(shown("setupCancelButton"), !startChatting);
        QCOMPARE(shown("setupInstallButton"), install);
        QCOMPARE(shown("setupStartChattingButton"), startChatting);
        QTRY_COMPARE(sheet()->property("height").toInt(), height);
    }

private Q_SLOTS:
    void walkThroughStates() {
        ScriptedAppState app;
        SetupPeers peers(app.fixture());
        peers.setServerUp(true);
        peers.setSlowPull();
        app.fixture().environment().physicalMemoryBytes = 16ULL << 30;
        AppState& state = app.build(false);
        QmlHarness harness(state);
        m_window = harness.scene().openWindow({});
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));

        state.setIsShowingSetupWizard(true);
        QTRY_VERIFY(sheet());
        QTRY_VERIFY(shown("setupModelSelectionPage"));
        expectShown("setupModelSelectionPage", true, false, 590);
        QCOMPARE(QmlHarness::items(m_window->contentItem(), "setupModelRow").size(), 5);
        const QStringList repeaters = repeatersDirectlyInLayouts(m_window->contentItem());
        QVERIFY2(repeaters.isEmpty(), qPrintable(repeaters.join(", ")));
        QCOMPARE(shownText("memoryBadgeText"), "16 GB RAM");
        QCOMPARE(QmlHarness::items(m_window->contentItem(), "recommendedBadge").size(), 5);
        QCOMPARE(shown("setupBanner"), false);
        saveScreenshot(m_window, "wizard-selection");

        // Return begins the run; Strict Local Mode refuses the pull.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(shown("setupErrorBanner"));
        QVERIFY(shown("allowSetupDownloadsButton"));
        QVERIFY(shownText("setupErrorText").startsWith("Strict Local Mode blocks pulling 'qwen3:8b-q4_K_M'"));
        expectShown("setupModelSelectionPage", true, false, 680);
        saveScreenshot(m_window, "wizard-blocked");

        // The one-time allowance lets the pull run: the progress page with its byte counts.
        clickAtCentre(m_window, QmlHarness::shownItem(m_window, "allowSetupDownloadsButton"));
        QTRY_VERIFY(shown("progressBlock"));
        expectShown("setupProgressPage", false, false, 420);
        QCOMPARE(shownText("progressTitle"), "Installing Qwen 3 8B (Balanced Reasoning)...");
        QCOMPARE(shownText("progressStatus"), "pulling 1234");
        QCOMPARE(shownText("progressBytes"), "420 MB / 1 GB");
        QCOMPARE(shownText("progressPercent"), "42%");
        saveScreenshot(m_window, "wizard-progress");

        // Escape ends the run; the wizard stays open with the status under the precision.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(shown("setupStatusText"));
        QCOMPARE(shownText("setupStatusText"), "Setup canceled.");
        expectShown("setupModelSelectionPage", true, false, 680);
        QVERIFY(state.isShowingSetupWizard());
        saveScreenshot(m_window, "wizard-canceled");

        // A failed pull: the red banner, no allowance button.
        peers.setPullResponse(kestrova::test::FakeResponse::text(404, "not found"));
        state.setStrictLocalMode(false);
        clickAtCentre(m_window, QmlHarness::shownItem(m_window, "setupInstallButton"));
        QTRY_VERIFY(shown("setupErrorBanner"));
        QCOMPARE(shownText("setupErrorText"), "Download failed: Ollama pull failed with HTTP 404");
        QCOMPARE(shown("allowSetupDownloadsButton"), false);
        expectShown("setupModelSelectionPage", true, false, 680);
        saveScreenshot(m_window, "wizard-failed");

        // Another model at 8 bits, installed: the success page, and Return starts chatting.
        peers.setModels({"qwen3.5:2b-q8_0"}, {"qwen3.5:2b-q8_0"});
        clickAtCentre(m_window, QmlHarness::items(m_window->contentItem(), "setupModelRow").at(0));
        clickAtCentre(m_window, QmlHarness::shownItem(m_window, "quantization_q8_0"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(shown("setupSuccessPage"));
        QCOMPARE(shownText("successTitle"), "Qwen 3.5 2B (Ultra-Fast / Compact) Installed!");
        expectShown("setupSuccessPage", false, true, 420);
        saveScreenshot(m_window, "wizard-success");
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!sheet());
        QCOMPARE(state.isShowingSetupWizard(), false);
        QCOMPARE(state.activeOllamaModelTag(), "qwen3.5:2b-q8_0");

        // A new presentation starts again at the recommended model and 4 bits.
        state.setIsShowingSetupWizard(true);
        QTRY_VERIFY(sheet());
        auto* wizard = sheet()->property("wizard").value<QObject*>();
        QCOMPARE(wizard->property("selectedModelId").toString(), "qwen3:8b");
        QCOMPARE(wizard->property("selectedQuantization").toString(), "q4_K_M");
        harness.scene().closeAll();
    }

    // The badge keeps to the name's line at the sheet's width, whichever row carries it; a
    // name too long beside it is cut (it used to wrap the badge under the name).
    void recommendedBadgeKeepsToTheNameLine_data() {
        QTest::addColumn<quint64>("gib");
        QTest::newRow("8 GB") << quint64(8);
        QTest::newRow("16 GB") << quint64(16);
        QTest::newRow("32 GB") << quint64(32);
    }
    void recommendedBadgeKeepsToTheNameLine() {
        QFETCH(quint64, gib);
        SheetRig rig;
        rig.app().fixture().environment().physicalMemoryBytes = gib << 30;
        m_window = rig.open();
        QVERIFY(m_window);
        rig.state().setIsShowingSetupWizard(true);
        QTRY_VERIFY(shown("recommendedBadge"));
        QTRY_COMPARE(sheet()->property("height").toInt(), 590);
        // A grab lays out what is still pending, so the rows are measured as they are drawn.
        saveScreenshot(m_window, QString("wizard-recommended-%1gb").arg(gib));

        QQuickItem* badge = QmlHarness::shownItem(m_window, "recommendedBadge");
        QQuickItem* row = badge;
        while (row && row->objectName() != "setupModelRow") {
            row = row->parentItem();
        }
        QVERIFY(row);
        // The text that shows the model's name.
        const QString displayName = row->property("row").value<ModelOptionRecord>().displayName;
        QQuickItem* name = nullptr;
        QList<QQuickItem*> pending{row};
        while (!pending.isEmpty() && !name) {
            QQuickItem* item = pending.takeFirst();
            if (item->inherits("QQuickText") && item->property("text").toString() == displayName) {
                name = item;
            }
            pending.append(item->childItems());
        }
        QVERIFY(name);
        const QRectF nameBox = name->mapRectToScene(name->boundingRect());
        const QRectF badgeBox = badge->mapRectToScene(badge->boundingRect());
        const QRectF rowBox = row->mapRectToScene(row->boundingRect());
        QVERIFY2(qAbs(nameBox.center().y() - badgeBox.center().y()) < 2,
                 qPrintable(QString("name at %1, badge at %2").arg(nameBox.center().y())
                                .arg(badgeBox.center().y())));
        QVERIFY(badgeBox.left() >= nameBox.right());
        QVERIFY(badgeBox.right() <= rowBox.right());
        QCOMPARE(row->implicitHeight(),
                 QmlHarness::items(m_window->contentItem(), "setupModelRow").at(0)->implicitHeight());
    }
};

VANTOREL_APP_TEST(SetupWizardSheetTest)
#include "SetupWizardSheetTest.moc"
