// The sidebar as a window shows it: its two sections for the window's Matter, the chat rows'
// document counts, the library rows' captions and chat toggles, and the Matter menu, which
// offers "Delete Matter" only outside the built-in Matter.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QAccessible>
#include <QDir>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

namespace {

QString shownText(QQuickWindow* window, const char* name) {
    const QStringList texts = shownTexts(window, name);
    return texts.isEmpty() ? QString() : texts.front();
}

QQuickItem* chatRow(QQuickWindow* window, const QString& sessionId) {
    for (QQuickItem* row : QmlHarness::items(window->contentItem(), "chatRow")) {
        if (row->property("sessionId").toString() == sessionId) {
            return row;
        }
    }
    return nullptr;
}

void clickAtCentre(QQuickWindow* window, QQuickItem* item, Qt::MouseButton button) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 3, item->height() / 2));
    QTest::mouseClick(window, button, Qt::NoModifier, centre.toPoint());
}

QString corpusPath(const std::string& relative) {
    return QString::fromStdString(corpusFile(relative).string());
}

// A menu's entry of that name (its items live in the menu, outside the window's tree while it
// is closed).
QObject* entryOf(QObject* menu, const char* name) {
    if (!menu) {
        return nullptr;
    }
    const int count = menu->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
        if (entry && entry->objectName() == QLatin1String(name)) {
            return entry;
        }
    }
    return nullptr;
}

// Whether the Matter menu, opened, shows its entry of that name.
bool menuShows(QQuickWindow* window, const char* name) {
    QObject* menu = window->findChild<QObject*>("matterMenu");
    QMetaObject::invokeMethod(menu, "open");
    QObject* entry = entryOf(menu, name);
    const bool shown = entry && qobject_cast<QQuickItem*>(entry)->isVisible();
    QMetaObject::invokeMethod(menu, "close");
    return shown;
}

} // namespace

class SidebarViewTest : public QObject {
    Q_OBJECT

private slots:
    void sectionsFollowTheWindowsMatter() {
        ScriptedAppState scripted;
        AppState& state = scripted.build();
        const QString general = scripted.sessionId();
        const QString indemnity = QString::fromStdString(
            state.createSession("Indemnity questions", {}, std::nullopt, false).id);
        const QString text = importAndWait(state, {corpusPath(corpus::jointFiling)}, general);
        const QString pdf = importAndWait(
            state, {corpusPath("pdf-pypdf-samples/006-pdflatex-outline/pdflatex-outline.pdf")}, indemnity);
        QVERIFY(!text.isEmpty() && !pdf.isEmpty());
        state.createSession("Notes", {}, std::nullopt, false);
        const kestrova::Matter lease = state.createMatter(std::string("Harbor Lease"), false);
        state.createSession("Rent review", {}, lease.id, false);

        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(general);
        QVERIFY(window);
        MainWindowController* controller = harness.scene().controller(0);

        QTRY_COMPARE(shownText(window, "chatsHeader"), QString("Chats (3)"));
        QCOMPARE(shownText(window, "libraryHeader"), QString("Matter Files (2)"));
        QVERIFY(!QmlHarness::shownItem(window, "emptyLibraryLine"));
        QCOMPARE(shownTexts(window, "chatDocumentCount"), (QStringList{"0 docs", "1 doc", "1 doc"}));
        const QStringList subtitles = shownTexts(window, "documentSubtitle");
        QCOMPARE(subtitles.size(), 2);
        QCOMPARE(subtitles.filter(QRegularExpression("^PDF \u2022 \\d+ pp$")).size(), 1);
        QCOMPARE(subtitles.filter(QRegularExpression("^TXT \u2022 \\d+ sec$")).size(), 1);
        QCOMPARE(shownText(window, "matterName"), QString("General Workspace"));
        QVERIFY(menuShows(window, "renameMatterItem"));
        QVERIFY(!menuShows(window, "deleteMatterItem"));
        QVERIFY(!menuShows(window, "deleteMatterSeparator"));

        // The chat toggle of a row shows whether the window's chat carries the document.
        int inChat = 0;
        for (QQuickItem* toggle : QmlHarness::items(window->contentItem(), "documentChatToggle")) {
            inChat += toggle->property("iconName").toString() == "checkmark.circle.fill";
        }
        QCOMPARE(inChat, 1);

        const QString screenshot = QDir::temp().filePath("vantorel-sidebar.png");
        QVERIFY(window->grabWindow().save(screenshot));
        qInfo("screenshot: %s", qPrintable(screenshot));

        controller->switchToMatter(QString::fromStdString(lease.id));
        QTRY_COMPARE(shownText(window, "matterName"), QString("Harbor Lease"));
        QCOMPARE(shownText(window, "chatsHeader"), QString("Chats (1)"));
        QCOMPARE(shownText(window, "libraryHeader"), QString("Matter Files (0)"));
        QCOMPARE(shownText(window, "emptyLibraryLine"), QString("No files in this Matter yet"));
        QVERIFY(menuShows(window, "deleteMatterItem"));
        // The list lets the rows of the other Matter go on its next turn.
        const auto shownToggles = [window] {
            int shown = 0;
            for (QQuickItem* toggle : QmlHarness::items(window->contentItem(), "documentChatToggle")) {
                shown += toggle->isVisible();
            }
            return shown;
        };
        QTRY_COMPARE(shownToggles(), 0);
    }

    // The keyboard reaches every library row through the list itself (rows out of sight do
    // not exist to take focus): arrows move, Space attaches or detaches, Return shows the file.
    void libraryRowsByKeyboard() {
        ScriptedAppState scripted;
        AppState& state = scripted.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(scripted.sessionId());
        QVERIFY(window);
        const QString first = importAndWait(state, {corpusPath(corpus::jointFiling)}, scripted.sessionId());
        const QString second =
            importAndWait(state, {corpusPath(corpus::maintenanceAgreement)}, scripted.sessionId());
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        MainWindowController* controller = harness.scene().controller(0);
        QTRY_COMPARE(shownText(window, "libraryHeader"), QString("Matter Files (2)"));
        QQuickItem* list = QmlHarness::item(window, "sidebarList");
        QVERIFY(list);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QString("Matter Files"));
        list->forceActiveFocus();
        QTRY_VERIFY(list->hasActiveFocus());
        // The library lists the newest first.
        const auto rows = state.documents(state.activeMatterId().toStdString());
        const QString top = QString::fromStdString(rows.at(0).id);
        const QString below = QString::fromStdString(rows.at(1).id);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!controller->isDocumentInChat(below));
        QVERIFY(controller->isDocumentInChat(top));
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(controller->viewState()->activeViewerDocument());
        QCOMPARE(QString::fromStdString(controller->viewState()->activeViewerDocument()->id), top);
    }

    // A file imported into the shown chat while the window is open is marked as in the chat.
    void documentImportedIntoTheShownChatIsMarked() {
        ScriptedAppState scripted;
        AppState& state = scripted.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(scripted.sessionId());
        QVERIFY(window);
        QVERIFY(!importAndWait(state, {corpusPath(corpus::jointFiling)}, scripted.sessionId()).isEmpty());
        QTRY_COMPARE(shownText(window, "libraryHeader"), QString("Matter Files (1)"));
        // The list makes the new row when it lays itself out.
        QTRY_VERIFY(QmlHarness::shownItem(window, "documentChatToggle"));
        QQuickItem* toggle = QmlHarness::shownItem(window, "documentChatToggle");
        QTRY_COMPARE(toggle->property("iconName").toString(), QString("checkmark.circle.fill"));
    }

    // A click on a row shows its chat here; its context menu offers the export only for a chat
    // with messages.
    void chatRowClickAndMenu() {
        ScriptedAppState scripted;
        AppState& state = scripted.build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        const QString answered = scripted.sessionId();
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(state.enqueueMessageRun("Who signs?", answered, false));
        QVERIFY(waitForArgument(ended, answered));
        const QString empty =
            QString::fromStdString(state.createSession("Empty", {}, std::nullopt, false).id);
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(answered);
        QVERIFY(window);
        MainWindowController* controller = harness.scene().controller(0);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Laid out: the rows span the sidebar.
        QTRY_VERIFY(chatRow(window, empty) && chatRow(window, empty)->width() > 200);

        clickAtCentre(window, chatRow(window, empty), Qt::LeftButton);
        QTRY_COMPARE(controller->activeSessionIdText(), empty);

        for (const auto& [sessionId, exportable] : {std::pair{empty, false}, std::pair{answered, true}}) {
            QQuickItem* row = chatRow(window, sessionId);
            // The row makes its menu when it is first asked for it.
            clickAtCentre(window, row, Qt::RightButton);
            QObject* menu = row->findChild<QObject*>("chatContextMenu");
            QVERIFY(menu);
            QTRY_VERIFY(menu->property("visible").toBool());
            QCOMPARE(entryOf(menu, "exportChatItem")->property("enabled").toBool(), exportable);
            QMetaObject::invokeMethod(menu, "close");
            QTRY_VERIFY(!menu->property("visible").toBool());
        }

        // The chat pane's Export opens the save dialog on the chat's file name (the chat is
        // titled after its first question).
        controller->switchToSession(answered);
        QQuickItem* exportButton = QmlHarness::item(window, "exportButton");
        QTRY_VERIFY(exportButton->isEnabled());
        clickAtCentre(window, exportButton, Qt::LeftButton);
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<QObject*>("exportDialog")) &&
                    dialog->property("visible").toBool());
        QCOMPARE(dialog->property("sessionId").toString(), answered);
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), QString("Who signs-.md"));
        saveScreenshot(window, "export-dialog");
        QMetaObject::invokeMethod(dialog, "reject");
    }

    // A chat's row spins while its answer streams, and only that row.
    void generatingChatRowSpins() {
        ScriptedAppState scripted;
        AppState& state = scripted.build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        const QString streaming = scripted.sessionId();
        const QString idle =
            QString::fromStdString(state.createSession("Idle", {}, std::nullopt, false).id);
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(idle);
        QVERIFY(window);
        const auto spinning = [&](const QString& sessionId) {
            QQuickItem* row = chatRow(window, sessionId);
            return row && QmlHarness::item(row, "chatGenerating")->isVisible();
        };
        QTRY_VERIFY(chatRow(window, streaming));
        QVERIFY(!spinning(streaming));

        scripted.service().enqueue(kestrova::test::InferenceScript().content("Clause 4").hold().content(" applies."));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(state.enqueueMessageRun("Which clause?", streaming, false));
        QTRY_VERIFY(spinning(streaming));
        QVERIFY(!spinning(idle));

        scripted.service().release();
        QVERIFY(waitForArgument(ended, streaming));
        QTRY_VERIFY(!spinning(streaming));
    }

    // Deleting a Matter or a library document asks first; Cancel keeps it.
    void deletingAsksFirst() {
        ScriptedAppState scripted;
        AppState& state = scripted.build();
        const kestrova::Matter closed = state.createMatter(std::string("Closed case"), true);
        const QString chat = QString::fromStdString(state.sessions(closed.id).front().id);
        const QString document = importAndWait(state, {corpusPath(corpus::jointFiling)}, chat);
        QVERIFY(!document.isEmpty());
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(chat);
        QVERIFY(window);
        MainWindowController* controller = harness.scene().controller(0);
        QObject* matterMenu = window->findChild<QObject*>("matterMenu");
        QObject* matterConfirm = window->findChild<QObject*>("deleteMatterConfirm");
        QObject* documentConfirm = window->findChild<QObject*>("deleteDocumentConfirm");
        QVERIFY(matterMenu && matterConfirm && documentConfirm);

        QQuickItem* row = QmlHarness::item(window, "documentRow");
        QVERIFY(row);
        // The row makes its menu when it is first asked for it, and keeps it.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(row->width() > 0);
        clickAtCentre(window, row, Qt::RightButton);
        QObject* documentMenu = row->findChild<QObject*>("documentContextMenu");
        QVERIFY(documentMenu);
        QTRY_VERIFY(documentMenu->property("visible").toBool());
        QMetaObject::invokeMethod(documentMenu, "close");
        QVERIFY(
            QMetaObject::invokeMethod(entryOf(documentMenu, "deleteDocumentItem"), "triggered"));
        QTRY_VERIFY(documentConfirm->property("visible").toBool());
        QVERIFY(documentConfirm->property("message").toString().contains("JOINT FILING AGREEMENT"));
        QMetaObject::invokeMethod(documentConfirm, "reject");
        QCOMPARE(state.documentList().size(), std::size_t(1));
        QVERIFY(
            QMetaObject::invokeMethod(entryOf(documentMenu, "deleteDocumentItem"), "triggered"));
        QTRY_VERIFY(documentConfirm->property("visible").toBool());
        QMetaObject::invokeMethod(documentConfirm, "accept");
        QVERIFY(state.documentList().empty());

        QVERIFY(QMetaObject::invokeMethod(entryOf(matterMenu, "deleteMatterItem"), "triggered"));
        QTRY_VERIFY(matterConfirm->property("visible").toBool());
        QVERIFY(matterConfirm->property("message").toString().contains("\u201cClosed case\u201d"));
        QMetaObject::invokeMethod(matterConfirm, "reject");
        QCOMPARE(controller->activeMatterIdText(), QString::fromStdString(closed.id));
        QVERIFY(QMetaObject::invokeMethod(entryOf(matterMenu, "deleteMatterItem"), "triggered"));
        QTRY_VERIFY(matterConfirm->property("visible").toBool());
        QMetaObject::invokeMethod(matterConfirm, "accept");
        QCOMPARE(controller->activeMatterId(), std::string(kestrova::Matter::defaultId));
        QCOMPARE(state.matterList().size(), std::size_t(1));
    }
};

VANTOREL_APP_TEST(SidebarViewTest)
#include "SidebarViewTest.moc"
