// The Edit menu of a chat window acts on the window's focused text field, keeps it while focus
// sits in the opened menu, lets it go when focus moves elsewhere, and never copies out of a
// password field.
#include "KestrovaApp/shell/FocusedTextCommands.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <string>

using namespace vantorel;
using test::QmlHarness;

namespace {

struct Window {
    Window() : harness(fixture.build()) {
        window = harness.scene().openWindow({});
        commands = window ? window->findChild<FocusedTextCommands*>() : nullptr;
    }
    QObject* find(const char* name) const { return window->findChild<QObject*>(QString::fromLatin1(name)); }
    bool isEnabled(const char* action) const { return find(action)->property("enabled").toBool(); }
    void trigger(const char* action) const { QMetaObject::invokeMethod(find(action), "trigger"); }
    // An item of the application's controls, made inside the window.
    QQuickItem* make(const QByteArray& qml) {
        QQmlComponent component(&harness.engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\n" + qml, QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (item) {
            item->setParentItem(window->contentItem());
            item->setParent(window->contentItem());
        } else {
            qWarning("%s", qPrintable(component.errorString()));
        }
        return item;
    }

    test::AppStateFixture fixture;
    QmlHarness harness;
    QQuickWindow* window = nullptr;
    FocusedTextCommands* commands = nullptr;
};

} // namespace

class FocusedTextCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void editCommandsActOnTheFocusedField() {
        Window w;
        QVERIFY(w.window && w.commands);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QQuickItem* field = QmlHarness::item(w.window, "inputField");
        field->forceActiveFocus();
        QTRY_COMPARE(w.commands->target(), field);
        QVERIFY(!w.isEnabled("selectAllAction") && !w.isEnabled("undoAction"));

        for (const char key : std::string("notice period")) {
            QTest::keyClick(w.window, key);
        }
        QVERIFY(w.isEnabled("selectAllAction") && w.isEnabled("undoAction"));
        QVERIFY(!w.isEnabled("copyAction") && !w.isEnabled("cutAction"));

        // Opening the menu takes focus into it; the commands still act on the field.
        QObject* menu = w.find("editMenu");
        QVERIFY(QMetaObject::invokeMethod(menu, "open"));
        QTRY_VERIFY(!field->hasActiveFocus());
        QCOMPARE(w.commands->target(), field);
        test::saveScreenshot(w.window, "edit-menu");
        w.trigger("selectAllAction");
        QVERIFY(w.isEnabled("copyAction") && w.isEnabled("cutAction"));
        w.trigger("cutAction");
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("notice period"));
        QVERIFY(w.isEnabled("pasteAction"));
        w.trigger("pasteAction");
        w.trigger("pasteAction");
        QCOMPARE(field->property("text").toString(), QString("notice periodnotice period"));
        w.trigger("undoAction");
        QVERIFY(field->property("text").toString() != QString("notice periodnotice period"));
        QVERIFY(w.isEnabled("redoAction"));
        QMetaObject::invokeMethod(menu, "close");

        // Focus on something that is no text field, outside any popup: nothing to act on.
        QQuickItem* button = w.make("Button { focusPolicy: Qt.StrongFocus }");
        QVERIFY(button);
        button->forceActiveFocus();
        QTRY_COMPARE(w.commands->target(), nullptr);
        for (const char* action : {"undoAction", "redoAction", "cutAction", "copyAction",
                                   "pasteAction", "selectAllAction"}) {
            QVERIFY2(!w.isEnabled(action), action);
        }
    }

    void aPasswordFieldIsNeverCopiedFrom() {
        Window w;
        QVERIFY(w.window && w.commands);
        QGuiApplication::clipboard()->setText("clipboard before");
        QQuickItem* field = w.make("TextField { echoMode: TextInput.Password; text: \"sk-secret\" }");
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_COMPARE(w.commands->target(), field);
        w.trigger("selectAllAction");
        QVERIFY(!field->property("selectedText").toString().isEmpty());
        QVERIFY(!w.isEnabled("copyAction") && !w.isEnabled("cutAction"));
        w.commands->copy();
        w.commands->cut();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("clipboard before"));
        QCOMPARE(field->property("text").toString(), QString("sk-secret"));
        // Pasting a key into it is what it is for.
        QVERIFY(w.isEnabled("pasteAction"));
    }
};

VANTOREL_APP_TEST(FocusedTextCommandsTest)
#include "FocusedTextCommandsTest.moc"
