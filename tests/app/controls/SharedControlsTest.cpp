// The shared controls every view builds on: a caption shows exactly as written and is the
// control's accessible name, an icon-only button's text is its hover text and name, a list
// row answers the keyboard, and a button looks disabled exactly when it is.
#include "KestrovaApp/controls/IconProvider.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vantorel;
using test::QmlHarness;

namespace {

// Gives an empty name when the object has no accessible interface, so the comparison fails instead
// of the test crashing. Qt owns the interface, and callers must not delete it.
QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// NoRole stands for a missing interface; it equals neither of the roles the tests expect.
QAccessible::Role accessibleRole(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->role() : QAccessible::NoRole;
}

} // namespace

// Each test builds its own Scene, so focus, windows and state do not carry over from one row to
// the next. Scene can be defined at the end because member function bodies see the whole class.
class SharedControlsTest : public QObject {
    Q_OBJECT

private slots:
    // The caption property is a column of its own because the buttons take their caption as "text"
    // and the list row as "title".
    void captionShowsAsWrittenAndNamesTheButton_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("captionProperty");
        QTest::addColumn<int>("role");
        QTest::newRow("icon and caption") << "IconCaptionButton.qml"
                                          << "text" << int(QAccessible::Button);
        QTest::newRow("prominent") << "ProminentButton.qml"
                                   << "text" << int(QAccessible::Button);
        QTest::newRow("destructive") << "DestructiveButton.qml"
                                     << "text" << int(QAccessible::Button);
        QTest::newRow("list row") << "ListRow.qml"
                                  << "title" << int(QAccessible::ListItem);
    }
    void captionShowsAsWrittenAndNamesTheButton() {
        QFETCH(QString, file);
        QFETCH(QString, captionProperty);
        QFETCH(int, role);
        const QString caption = QStringLiteral("Skip Thinking & Run");
        Scene scene;
        QObject* control =
            scene.make(file, {{captionProperty, caption}, {"iconName", "doc.on.doc"}});
        QVERIFY(control);

        // The style's own label takes "&" for a shortcut mark and draws "Skip Thinking _Run";
        // the caption must be plain text holding the "&" itself.
        QObject* drawn = QmlHarness::item(qobject_cast<QQuickItem*>(control), "caption");
        // A control without an item named "caption" is expected to draw the text in its content
        // item itself, so that is checked instead.
        if (!drawn) {
            drawn = control->property("contentItem").value<QObject*>();
        }
        QVERIFY(drawn);
        QCOMPARE(drawn->property("text").toString(), caption);
        QCOMPARE(drawn->property("textFormat").toInt(), 0 /* Text.PlainText */);
        QCOMPARE(accessibleName(control), caption);
        QCOMPARE(int(accessibleRole(control)), role);
    }

    void iconButtonTextIsItsToolTipAndName() {
        Scene scene;
        QObject* button = scene.make("IconButton.qml", {{"text", "Open in New Window"},
                                                        {"iconName", "macwindow.badge.plus"}});
        QVERIFY(button);
        QCOMPARE(accessibleName(button), QStringLiteral("Open in New Window"));
        QCOMPARE(int(accessibleRole(button)), int(QAccessible::Button));
        QStringList tipTexts;
        // A tool tip is a popup, not a visual child item, so it is looked for among the object
        // children. Its C++ class is private to Qt, hence the match by class name.
        for (QObject* child : button->children()) {
            if (child->inherits("QQuickToolTip")) {
                tipTexts << child->property("text").toString();
            }
        }
        // Comparing the whole list also fails when there is no tool tip or a second one.
        QCOMPARE(tipTexts, QStringList{QStringLiteral("Open in New Window")});
        // Nothing of the text is drawn on the button: its content is the icon alone.
        QObject* content = button->property("contentItem").value<QObject*>();
        QVERIFY(content);
        // Reading a property that does not exist gives an invalid QVariant, so a label used as the
        // content would fail here.
        QVERIFY(!content->property("text").isValid());
    }

    void listRowAnswersTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opensMenu");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        // The keypad's Enter has a key code of its own, apart from Return, and arrives with the
        // keypad modifier.
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false;
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        // Guards the Shift in the row above: without it the key must neither open the menu nor
        // click the row.
        QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
    }
    void listRowAnswersTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opensMenu);
        Scene scene;
        auto* row = qobject_cast<QQuickItem*>(scene.make("ListRow.qml", {{"title", "Lease"}}));
        QVERIFY(row);
        // No layout sizes the row here, so it gets its size by hand.
        row->setSize(QSizeF(200, 30));
        // The signals are named as strings because the row is known here only as a QQuickItem,
        // which declares neither of them.
        QSignalSpy clicked(row, SIGNAL(clicked()));
        QSignalSpy menu(row, SIGNAL(menuRequested()));
        row->forceActiveFocus();
        // The key goes to the window, which passes it to the item with active focus. That depends
        // on the window becoming active, which can come later, so the test waits before pressing.
        QTRY_VERIFY(row->hasActiveFocus());
        QTest::keyClick(scene.window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const bool plainF10 = key == Qt::Key_F10 && modifiers == Qt::NoModifier;
        QCOMPARE(menu.count(), opensMenu ? 1 : 0);
        // The condition covers both cases before the "?": Return expects no menu and one click,
        // Menu one menu and no click, and F10 alone neither.
        QCOMPARE(clicked.count(), opensMenu || plainF10 ? 0 : 1);
    }

    // A row's title comes from outside (a chat or a file); its "&" must not make a shortcut
    // that opens the row from anywhere in the window.
    void listRowTitleMakesNoShortcut() {
        Scene scene;
        auto* row = qobject_cast<QQuickItem*>(scene.make("ListRow.qml", {{"title", "R&D budget"}}));
        QVERIFY(row);
        row->setSize(QSizeF(200, 30));
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QSignalSpy clicked(row, SIGNAL(clicked()));
        // Read as a shortcut mark, the "&" in "R&D" would make this key Alt+D. The test never
        // gives the row focus, so a click could only come from such a shortcut.
        QTest::keyClick(scene.window.get(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name),
                 QStringLiteral("R&D budget"));
    }

    void buttonLooksDisabledExactlyWhenItIs_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("prominent") << "ProminentButton.qml";
        QTest::newRow("destructive") << "DestructiveButton.qml";
        QTest::newRow("icon and caption") << "IconCaptionButton.qml";
        QTest::newRow("icon only") << "IconButton.qml";
    }
    void buttonLooksDisabledExactlyWhenItIs() {
        QFETCH(QString, file);
        Scene scene;
        auto* button = qobject_cast<QQuickItem*>(scene.make(file, {{"text", "Run Query"}}));
        QVERIFY(button);
        // Takes the lowest opacity of the button, its background and its content, so a control may
        // fade as a whole or in one part. With one part at 0.5 it counts as faded; with all at 1
        // it does not.
        const auto faded = [button] {
            qreal opacity = button->opacity();
            for (const char* part : {"background", "contentItem"}) {
                if (auto* item = button->property(part).value<QQuickItem*>()) {
                    opacity = std::min(opacity, item->opacity());
                }
            }
            return opacity < 0.9;
        };
        // Checked before, during and after, so a button that is always pale fails as well as one
        // that stays pale. Nothing waits between the steps, so the look has to follow the enabled
        // state at once.
        QVERIFY(!faded());
        button->setEnabled(false);
        QVERIFY(faded());
        button->setEnabled(true);
        QVERIFY(!faded());
    }

    void destructiveButtonIsRed() {
        Scene scene;
        QObject* button = scene.make("DestructiveButton.qml", {{"text", "Delete"}});
        QVERIFY(button);
        auto* background = button->property("background").value<QObject*>();
        QVERIFY(background);
        QCOMPARE(background->property("color").value<QColor>(), QColor("#d93b30"));
    }

private:
    // A window holding the control under test, over the application's real QML module.
    struct Scene {
        // The harness is built on the state this holds, so it is declared first and destroyed
        // last.
        test::ScriptedAppState scripted;
        std::unique_ptr<QmlHarness> harness;
        std::unique_ptr<QQuickWindow> window;
        Scene() {
            harness = std::make_unique<QmlHarness>(scripted.build());
            // Needs the harness's engine, and comes before make() creates the first control that
            // may name an icon.
            IconProvider::install(harness->engine());
            window = std::make_unique<QQuickWindow>();
            window->resize(400, 200);
            // The constructor does not wait for the window to appear; a test that depends on
            // exposure or focus waits for it itself.
            window->show();
        }
        // The window goes before the harness whose engine made the controls shown in it, and the
        // scripted state follows as a member after this body.
        ~Scene() {
            window.reset();
            harness.reset();
        }
        // Callers check the result before using it. Names and roles are read only after this call,
        // since it is what turns accessibility on.
        QObject* make(const QString& file, const QVariantMap& properties) {
            QObject* made = harness->create(file, properties, window->contentItem());
            // Controls give their names to the tree once a reader asks for it, as a screen
            // reader does when it starts; offscreen, nothing else asks.
            QAccessible::setActive(true);
            return made;
        }
    };
};

VANTOREL_APP_TEST(SharedControlsTest)
#include "SharedControlsTest.moc"
