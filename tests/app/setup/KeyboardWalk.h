// A sheet worked from the keyboard as a user does: the controls it shows (buttons, fields,
// pickers), the round Tab makes through them, and what a screen reader learns of each. Used by
// the setup wizard's and the onboarding's keyboard tests.
#pragma once

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

namespace vantorel::test {

// A control a user works with: pressed, typed into or picked from.
inline bool isInteractive(const QQuickItem* item) {
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
           item->inherits("QQuickTextField") || item->inherits("QQuickTextArea");
}

inline bool isShownAndEnabled(const QQuickItem* item) {
    return item->isVisible() && item->isEnabled() && item->opacity() > 0;
}

// The shown, enabled controls under `root`, in tree order; a control's own parts (the box of
// a picker) are the control's.
inline QList<QQuickItem*> interactiveItems(QQuickItem* root) {
    QList<QQuickItem*> found;
    if (!root || !root->isVisible()) {
        return found;
    }
    if (isInteractive(root)) {
        if (isShownAndEnabled(root)) {
            found.append(root);
        }
        return found;
    }
    for (QQuickItem* child : root->childItems()) {
        found.append(interactiveItems(child));
    }
    return found;
}

inline QString describe(const QQuickItem* item) {
    if (!item) {
        return QStringLiteral("(nothing)");
    }
    const QString name = item->objectName();
    const QString text = item->property("text").toString();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(name.isEmpty() ? QStringLiteral("-") : name, text,
             QString::fromLatin1(item->metaObject()->className()));
}

inline QStringList describeAll(const QList<QQuickItem*>& items) {
    QStringList lines;
    for (const QQuickItem* item : items) {
        lines.append(describe(item));
    }
    return lines;
}

// The part of `item` that its scrolling ancestors let show, in scene coordinates.
inline QRectF shownPart(QQuickItem* item) {
    QRectF shown = item->mapRectToScene(item->boundingRect());
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip()) {
            shown &= up->mapRectToScene(up->boundingRect());
        }
    }
    return shown;
}

// Presses Tab until the focus comes back round to the first control it reached: the controls
// focused, in order. Empty when Tab reaches nothing, or finds no way round within `limit`.
// `hidden` collects the controls that were focused while scrolled (partly) out of sight.
inline QList<QQuickItem*> tabRound(QQuickWindow* window, QStringList* hidden = nullptr,
                                   int limit = 60) {
    QList<QQuickItem*> round;
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        if (!focused) {
            return {};
        }
        const QRectF whole = focused->mapRectToScene(focused->boundingRect());
        if (hidden && shownPart(focused).height() < whole.height() - 1) {
            hidden->append(describe(focused));
        }
        if (!round.isEmpty() && focused == round.front()) {
            return round;
        }
        if (round.contains(focused)) {
            return {};
        }
        round.append(focused);
    }
    return {};
}

// Tab until the control named `objectName` has the focus.
inline bool tabTo(QQuickWindow* window, const QString& objectName, int limit = 60) {
    for (int press = 0; press < limit; ++press) {
        if (window->activeFocusItem() && window->activeFocusItem()->objectName() == objectName) {
            return true;
        }
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return false;
}

// Reading order: each control is right of the one before on the same line, or on a line
// further down. The first offence, or empty when there is none.
inline QString readingOrderFault(const QList<QQuickItem*>& round) {
    for (qsizetype i = 1; i < round.size(); ++i) {
        const QRectF before = round[i - 1]->mapRectToScene(round[i - 1]->boundingRect());
        const QRectF after = round[i]->mapRectToScene(round[i]->boundingRect());
        const bool lineBelow = after.top() >= before.bottom() - 2;
        const bool sameLine = after.top() < before.bottom() && after.bottom() > before.top();
        if (!lineBelow && !(sameLine && after.left() >= before.right() - 2)) {
            return describe(round[i - 1]) + QStringLiteral(" then ") + describe(round[i]);
        }
    }
    return {};
}

// Controls a screen reader cannot tell apart: no name (its caption or its tooltip), or no role.
inline QStringList unnamedControls(const QList<QQuickItem*>& controls) {
    QStringList faults;
    for (QQuickItem* item : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        if (!accessible) {
            faults.append(describe(item) + QStringLiteral(": not accessible"));
            continue;
        }
        if (accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            faults.append(describe(item) + QStringLiteral(": no name"));
        }
        const QAccessible::Role role = accessible->role();
        if (role == QAccessible::NoRole || role == QAccessible::Client) {
            faults.append(describe(item) + QStringLiteral(": no role"));
        }
    }
    return faults;
}

// Whether the control shows that it has the keyboard focus: controls draw it while their
// focus came by the keyboard, fields while they have it.
inline bool showsFocus(QQuickItem* item) {
    const QVariant visualFocus = item->property("visualFocus");
    return visualFocus.isValid() ? visualFocus.toBool() : item->hasActiveFocus();
}

} // namespace vantorel::test
