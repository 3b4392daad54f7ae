// The Edit menu's commands for one window: Undo, Redo, Cut, Copy, Paste and Select All act on
// the text field that has the window's keyboard focus. Opening a menu moves focus into the
// menu, so the field is remembered while focus sits in a popup (a menu, or a dialog's buttons)
// and let go when focus goes to anything else outside one. A text field inside a dialog is a
// field like any other. Copy and Cut are off in password fields.
// Thread rules: main thread only.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantorel {

class FocusedTextCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    // The field the commands act on; null when none.
    Q_PROPERTY(QQuickItem* target READ target NOTIFY targetChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stateChanged)
    Q_PROPERTY(bool canCut READ canCut NOTIFY stateChanged)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY stateChanged)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY stateChanged)
    Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY stateChanged)

public:
    explicit FocusedTextCommands(QObject* parent = nullptr);

    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);
    QQuickItem* target() const { return m_target; }

    bool canUndo() const;
    bool canRedo() const;
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const;
    bool canSelectAll() const;

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void selectAll();

    // A text input or text edit (Qt Quick's TextField and TextArea among them).
    static bool isTextField(const QObject* item);

signals:
    void windowChanged();
    void targetChanged();
    void stateChanged();

private:
    void focusMoved();
    void setTarget(QQuickItem* item);
    bool targetFlag(const char* property) const;
    bool hasSelection() const;
    bool isEditable() const;
    bool isPassword() const;
    void run(const char* method);

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_target;
    QMetaObject::Connection m_focusConnection;
    std::vector<QMetaObject::Connection> m_targetConnections;
};

} // namespace vantorel
