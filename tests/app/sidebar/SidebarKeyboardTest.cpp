// The sidebar from the keyboard alone: the chat list is one Tab stop whose arrows move among
// the chats, Return or Space shows one and the Menu key or Shift+F10 opens its menu (the
// library list answers the same keys for its menu); the Matter alerts take typing and Return
// at once, and "New Chat" leaves the keys in the question field.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

namespace {

void typeText(QQuickWindow* window, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

QString focusedName(QQuickWindow* window) {
    QQuickItem* focused = window->activeFocusItem();
    return focused ? focused->objectName() : QString();
}

// The row's context menu, once it has been made and is showing.
bool menuShowing(QQuickItem* row, const char* menuName) {
    QObject* menu = row ? row->findChild<QObject*>(QString::fromLatin1(menuName)) : nullptr;
    return menu && menu->property("visible").toBool();
}

void closeMenu(QQuickItem* row, const char* menuName) {
    QObject* menu = row->findChild<QObject*>(QString::fromLatin1(menuName));
    QMetaObject::invokeMethod(menu, "close");
    QTRY_VERIFY(!menu->property("visible").toBool());
}

QQuickItem* rowOf(QQuickWindow* window, const char* name, const char* key, const QString& value) {
    for (QQuickItem* row : QmlHarness::items(window->contentItem(), QString::fromLatin1(name))) {
        if (row->property(key).toString() == value) {
            return row;
        }
    }
    return nullptr;
}

// A chat window on the fixture's own chat, laid out and shown.
struct ShownWindow {
    ScriptedAppState scripted;
    AppState* state = &scripted.build();
    QmlHarness harness{*state};
    QQuickWindow* window = nullptr;
    MainWindowController* controller = nullptr;

    bool open() {
        window = harness.scene().openWindow(scripted.sessionId());
        controller = harness.scene().controller(0);
        return window && controller && QTest::qWaitForWindowExposed(window);
    }
};

} // namespace

class SidebarKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void chatListIsOneTabStopWithArrowsAndMenuKeys() {
        ScriptedAppState scripted;
        AppState& state = scripted.build();
        const QString first = scripted.sessionId();
        const QString document = importAndWait(
            state, {QString::fromStdString(corpusFile(corpus::jointFiling).string())}, first);
        QVERIFY(!document.isEmpty());
        // The newest chat is listed first, above the window's own.
        const QString second =
            QString::fromStdString(state.createSession("Second", {}, std::nullopt, false).id);
        const QString third =
            QString::fromStdString(state.createSession("Third", {}, std::nullopt, false).id);
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(first);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MainWindowController* controller = harness.scene().controller(0);
        QTRY_VERIFY(rowOf(window, "chatRow", "sessionId", third));

        // Tab from the header's last button lands on the chats.
        QQuickItem* newWindow =
            QmlHarness::item(QmlHarness::item(window, "sidebar"), "newWindowButton");
        QVERIFY(newWindow);
        newWindow->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_COMPARE(focusedName(window), QString("chatList"));
        QQuickItem* chats = window->activeFocusItem();
        // The keyboard starts on the window's chat; Up moves to the chat above it.
        QTRY_VERIFY(rowOf(window, "chatRow", "sessionId", first)->property("isCurrent").toBool());
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(controller->activeSessionIdText(), second);
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(controller->activeSessionIdText(), third);
        // Past the top, Up stays on the first row.
        QTest::keyClick(window, Qt::Key_Up);
        QVERIFY(rowOf(window, "chatRow", "sessionId", third)->property("isCurrent").toBool());

        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(window, key, modifiers);
            QQuickItem* row = rowOf(window, "chatRow", "sessionId", third);
            QTRY_VERIFY(menuShowing(row, "chatContextMenu"));
            closeMenu(row, "chatContextMenu");
            chats->forceActiveFocus(Qt::TabFocusReason);
        }

        // One Tab leaves the chats for the library list: no row and no row's button in between.
        QTRY_VERIFY(chats->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_COMPARE(focusedName(window), QString("sidebarList"));
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(window, key, modifiers);
            QQuickItem* row = rowOf(window, "documentRow", "documentId", document);
            QTRY_VERIFY(menuShowing(row, "documentContextMenu"));
            closeMenu(row, "documentContextMenu");
            QmlHarness::item(window, "sidebarList")->forceActiveFocus(Qt::TabFocusReason);
        }
        // The library is one stop too: Tab goes on to the footer, Shift+Tab back to the chats.
        QTRY_COMPARE(focusedName(window), QString("sidebarList"));
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_COMPARE(focusedName(window), QString("pickFilesButton"));
        QmlHarness::item(window, "sidebarList")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(focusedName(window), QString("chatList"));
    }

    void matterAlertsTakeTheKeysAtOnce() {
        ShownWindow shown;
        QVERIFY(shown.open());
        QQuickWindow* window = shown.window;
        MainWindowController* controller = shown.controller;

        controller->showNewMatterAlert();
        QTRY_COMPARE(focusedName(window), QString("alertNameField"));
        typeText(window, "Smith v. Acme");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(controller->activeMatterName(), QString("Smith v. Acme"));

        controller->showRenameMatterAlert();
        QTRY_COMPARE(focusedName(window), QString("alertNameField"));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, "Smith v. Acme (2025)");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(controller->activeMatterName(), QString("Smith v. Acme (2025)"));
        QCOMPARE(shown.state->matterList().size(), std::size_t(2));
    }

    void newChatLeavesTheKeysInTheQuestionField() {
        ShownWindow shown;
        QVERIFY(shown.open());
        QQuickWindow* window = shown.window;
        MainWindowController* controller = shown.controller;
        const QString before = controller->activeSessionIdText();
        QQuickItem* newChat = QmlHarness::item(window, "newChatButton");
        QVERIFY(newChat);
        clickAtCentre(window, newChat);
        QTRY_VERIFY(controller->activeSessionIdText() != before);
        QTRY_COMPARE(focusedName(window), QString("inputField"));
        typeText(window, "What changed?");
        QCOMPARE(controller->inputText(), QString("What changed?"));
    }

    // A sheet over the window keeps the keys: a new chat begun meanwhile (the first window's
    // own, made while the first-run sheet shows) never sends the typing behind the sheet.
    void aSheetKeepsTheKeysWhenAChatBegins() {
        ShownWindow shown;
        QVERIFY(shown.open());
        QQuickWindow* window = shown.window;
        MainWindowController* controller = shown.controller;
        controller->showNewMatterAlert();
        QTRY_COMPARE(focusedName(window), QString("alertNameField"));
        const QString before = controller->activeSessionIdText();
        controller->startNewChat();
        QTRY_VERIFY(controller->activeSessionIdText() != before);
        QCoreApplication::processEvents();
        QCOMPARE(focusedName(window), QString("alertNameField"));
        typeText(window, "Smith");
        QCOMPARE(controller->inputText(), QString());

        // The first-run sheet: once it closes, the question field has the keys.
        QTest::keyClick(window, Qt::Key_Escape);
        shown.state->setIsShowingOnboarding(true);
        QTRY_VERIFY(focusedName(window) != QString("inputField"));
        typeText(window, "Smith");
        QCOMPARE(controller->inputText(), QString());
        shown.state->setIsShowingOnboarding(false);
        QTRY_COMPARE(focusedName(window), QString("inputField"));
    }
};

VANTOREL_APP_TEST(SidebarKeyboardTest)
#include "SidebarKeyboardTest.moc"
