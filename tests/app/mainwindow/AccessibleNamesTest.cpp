// Every control a person can operate carries a name for the screen reader: the accessibility
// tree of the chat window with an answer on it, and of each sheet, dialog, popover and menu it
// opens, is walked, and an operable item without a name fails the test by what it is.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace vantorel;
using test::QmlHarness;

namespace {

bool isOperable(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// Where an item sits, by the nearest names of it and its ancestors.
QString placeOf(QQuickItem* item) {
    QStringList path;
    for (QQuickItem* at = item; at && path.size() < 4; at = at->parentItem()) {
        if (!at->objectName().isEmpty()) {
            path.prepend(at->objectName());
        }
    }
    return QString::fromLatin1(item->metaObject()->className()) + " in " +
           path.join(QLatin1Char('/'));
}

// The name a screen reader hears. With a reader running, Qt names a control that has no name
// of its own after its caption (a button's text, a field's placeholder, a combo box's shown
// choice) as it is made; offscreen no reader runs, so that step is taken here.
QString nameOf(QQuickItem* item, QAccessibleInterface* face) {
    const QString own = face->text(QAccessible::Name);
    if (!own.trimmed().isEmpty()) {
        return own;
    }
    for (const auto& [type, caption] : {std::pair{"QQuickAbstractButton", "text"},
                                        std::pair{"QQuickTextField", "placeholderText"},
                                        std::pair{"QQuickComboBox", "displayText"}}) {
        if (item->inherits(type)) {
            return item->property(caption).toString();
        }
    }
    return own;
}

// The operable items in sight under `root` that have no accessible name.
void collectUnnamed(QQuickItem* root, QStringList& unnamed, int& operable) {
    if (!root->isVisible() || root->opacity() == 0) {
        return;
    }
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(root)) {
        if (isOperable(face->role()) && !face->state().invisible) {
            ++operable;
            if (nameOf(root, face).trimmed().isEmpty()) {
                unnamed << placeOf(root);
            }
        }
    }
    // A combo box is one control: the field that shows its choice is its own part.
    if (root->inherits("QQuickComboBox")) {
        return;
    }
    for (QQuickItem* child : root->childItems()) {
        collectUnnamed(child, unnamed, operable);
    }
}

// A popup by its objectName: popups are no items, but the QObject children of the item or the
// window that made them.
QObject* childNamed(QQuickItem* item, const QString& name) {
    for (QObject* child : item->children()) {
        if (child->objectName() == name) {
            return child;
        }
    }
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = childNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QObject* objectNamed(QQuickWindow* window, const char* name) {
    if (QObject* found = window->findChild<QObject*>(QString::fromLatin1(name))) {
        return found;
    }
    return childNamed(window->contentItem(), QString::fromLatin1(name));
}

} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void everyOperableItemIsNamed() {
        test::ScriptedAppState scripted;
        AppState* state = &scripted.build();
        const QString session = scripted.sessionId();
        const QString lease =
            QString::fromStdString(test::corpusFile(test::corpus::maintenanceAgreement).string());
        QVERIFY(!test::importAndWait(*state, {lease}, session).isEmpty());
        const kestrova::Document document = state->documentList().front();
        test::storeAnsweredQuestion(*state, session, "Who maintains the aircraft?",
                                    "The maintenance provider does [1].",
                                    {{1, document.id, document.title,
                                      kestrova::SemanticAnchor::page(1), "maintenance services"}});
        state = &scripted.build();

        QmlHarness harness(*state);
        QQuickWindow* window = harness.scene().openWindow(session);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window's first frame shows only its background; its content is in sight after it.
        QTRY_COMPARE(window->contentItem()->opacity(), 1.0);
        QTRY_VERIFY(QmlHarness::shownItem(window, "citationChip"));
        QTRY_VERIFY(QmlHarness::shownItem(window, "documentRow"));
        MainWindowController* controller = harness.scene().controller(0);
        QVERIFY(controller);

        QStringList unnamedEverywhere;
        const auto walk = [window, &unnamedEverywhere](const char* view) {
            // Controls give their names to the tree once a reader asks for it, as a screen
            // reader does when it starts; offscreen, nothing else asks.
            QAccessible::setActive(true);
            QStringList unnamed;
            int operable = 0;
            collectUnnamed(window->contentItem(), unnamed, operable);
            QVERIFY2(operable > 0, view);
            for (const QString& item : unnamed) {
                const QString entry = QString::fromLatin1(view) + ": " + item;
                // Each item once, under the first view it showed in.
                const bool seen = std::any_of(
                    unnamedEverywhere.begin(), unnamedEverywhere.end(),
                    [&item](const QString& known) { return known.endsWith(": " + item); });
                if (!seen) {
                    unnamedEverywhere << entry;
                }
            }
        };
        walk("the window");

        // Each popup in turn: opened, walked while it shows, closed. Sheets the window makes on
        // first use exist only once opened, so `open` is given the popup when it already exists.
        const auto walkPopup = [&](const char* name, const std::function<void(QObject*)>& open,
                                   const std::function<void(QObject*)>& close) {
            open(objectNamed(window, name));
            // Sheets made on first use are also dropped when closed, so the one found may be
            // the last one, on its way out, until the event loop has deleted it.
            QPointer<QObject> popup;
            QTRY_VERIFY2((popup = objectNamed(window, name)) && popup->property("opened").toBool(),
                         name);
            walk(name);
            close(popup);
            QTRY_VERIFY2(!popup || !popup->property("visible").toBool(), name);
        };
        const auto openIt = [](QObject* popup) { QMetaObject::invokeMethod(popup, "open"); };
        const auto closeIt = [](QObject* popup) { QMetaObject::invokeMethod(popup, "close"); };

        WindowViewState* viewState = controller->viewState();
        const auto openSettings = [viewState](QObject*) {
            viewState->setProperty("isShowingPromptSettings", true);
        };
        const auto closeSettings = [viewState](QObject*) {
            viewState->setProperty("isShowingPromptSettings", false);
        };
        walkPopup("promptSettingsSheet", openSettings, closeSettings);
        // The cloud engine's part of the sheet, with Strict Local Mode holding it back.
        state->setEngine(EngineType::cloud, std::nullopt);
        state->setStrictLocalMode(true);
        walkPopup("promptSettingsSheet", openSettings, closeSettings);
        state->setStrictLocalMode(false);
        state->setEngine(EngineType::embedded, std::nullopt);
        for (const CommercialSheetTab tab : allCommercialSheetTabs) {
            walkPopup(
                "informationSheet",
                [state, tab](QObject*) { state->setActiveCommercialSheet(tab); },
                [state](QObject*) { state->setActiveCommercialSheet(std::nullopt); });
        }
        walkPopup(
            "newMatterAlert", [controller](QObject*) { controller->showNewMatterAlert(); },
            [controller](QObject*) {
                QMetaObject::invokeMethod(controller->matterAlerts(), "cancel");
            });
        walkPopup(
            "renameMatterAlert", [controller](QObject*) { controller->showRenameMatterAlert(); },
            [controller](QObject*) {
                QMetaObject::invokeMethod(controller->matterAlerts(), "cancel");
            });
        walkPopup("deleteMatterConfirm", openIt, closeIt);
        walkPopup("deleteDocumentConfirm", openIt, closeIt);
        walkPopup("matterMenu", openIt, closeIt);
        walkPopup(
            "docSelectorPopover",
            [controller](QObject*) {
                QMetaObject::invokeMethod(controller->documentChoice(), "toggleDocSelectorPopover");
            },
            closeIt);
        walkPopup(
            "exportDialog",
            [window, session](QObject*) {
                QMetaObject::invokeMethod(window, "exportChat", Q_ARG(QVariant, session));
            },
            closeIt);

        // The rows' context menus are made at their first opening, by a right click.
        for (const auto& [row, menu] : {std::pair{"chatRow", "chatContextMenu"},
                                        std::pair{"documentRow", "documentContextMenu"}}) {
            QQuickItem* rowItem = QmlHarness::shownItem(window, row);
            QVERIFY2(rowItem, row);
            const QPointF centre = rowItem->mapToScene(QPointF(20, rowItem->height() / 2));
            QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, centre.toPoint());
            QTRY_VERIFY2(objectNamed(window, menu), menu);
            walkPopup(
                menu, [](QObject*) {}, closeIt);
        }

        // A question held for confirmation: the card over the input bar.
        state->setPreflightThreshold(kestrova::PreflightThresholdOption::always);
        QVERIFY(state->enqueueMessageRun("Who pays for the parts?", session, false));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::isShown(QmlHarness::item(window, "preflightCard")),
                                 30000);
        walk("preflightCard");

        QVERIFY2(unnamedEverywhere.isEmpty(), qPrintable(unnamedEverywhere.join("\n")));
    }
};

VANTOREL_APP_TEST(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"
