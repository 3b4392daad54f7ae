#include "KestrovaApp/shell/FocusedTextCommands.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace vantorel {

namespace {

// Each property's change re-evaluates every command.
const char* const kWatchedProperties[] = {"canUndo",  "canRedo",      "canPaste", "selectedText",
                                          "text",     "readOnly",     "echoMode"};

// Qt Quick parents every popup's item (menus, dialogs) to the window's overlay.
bool isInPopup(const QQuickItem* item) {
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        if (it->inherits("QQuickOverlay")) {
            return true;
        }
    }
    return false;
}

} // namespace

FocusedTextCommands::FocusedTextCommands(QObject* parent) : QObject(parent) {}

void FocusedTextCommands::setWindow(QQuickWindow* window) {
    if (m_window == window) {
        return;
    }
    disconnect(m_focusConnection);
    m_window = window;
    if (m_window) {
        m_focusConnection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this,
                                    &FocusedTextCommands::focusMoved);
    }
    emit windowChanged();
    focusMoved();
}

bool FocusedTextCommands::isTextField(const QObject* item) {
    if (!item) {
        return false;
    }
    const QMetaObject* meta = item->metaObject();
    return meta->indexOfProperty("canPaste") >= 0 && meta->indexOfProperty("selectedText") >= 0 &&
           meta->indexOfMethod("selectAll()") >= 0 && meta->indexOfMethod("paste()") >= 0;
}

void FocusedTextCommands::focusMoved() {
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (isTextField(focused)) {
        setTarget(focused);
    } else if (focused && !isInPopup(focused)) {
        setTarget(nullptr);
    }
    // No focus at all (the window went to the background) or focus in a popup: keep it.
}

void FocusedTextCommands::setTarget(QQuickItem* item) {
    if (m_target == item) {
        return;
    }
    for (const auto& connection : m_targetConnections) {
        disconnect(connection);
    }
    m_targetConnections.clear();
    m_target = item;
    if (item) {
        const QMetaObject* meta = item->metaObject();
        const QMetaMethod notify = metaObject()->method(metaObject()->indexOfSignal("stateChanged()"));
        for (const char* name : kWatchedProperties) {
            const int index = meta->indexOfProperty(name);
            if (index >= 0 && meta->property(index).hasNotifySignal()) {
                m_targetConnections.push_back(
                    connect(item, meta->property(index).notifySignal(), this, notify));
            }
        }
        m_targetConnections.push_back(connect(item, &QObject::destroyed, this, [this] {
            m_targetConnections.clear();
            emit targetChanged();
            emit stateChanged();
        }));
    }
    emit targetChanged();
    emit stateChanged();
}

bool FocusedTextCommands::targetFlag(const char* property) const {
    return m_target && m_target->property(property).toBool();
}

bool FocusedTextCommands::hasSelection() const {
    return m_target && !m_target->property("selectedText").toString().isEmpty();
}

bool FocusedTextCommands::isEditable() const {
    return m_target && !m_target->property("readOnly").toBool();
}

bool FocusedTextCommands::isPassword() const {
    // TextInput's echo modes: only Normal (0) shows what is typed.
    const QVariant echoMode = m_target ? m_target->property("echoMode") : QVariant();
    return echoMode.isValid() && echoMode.toInt() != 0;
}

bool FocusedTextCommands::canUndo() const { return targetFlag("canUndo"); }
bool FocusedTextCommands::canRedo() const { return targetFlag("canRedo"); }
bool FocusedTextCommands::canCut() const { return hasSelection() && isEditable() && !isPassword(); }
bool FocusedTextCommands::canCopy() const { return hasSelection() && !isPassword(); }
bool FocusedTextCommands::canPaste() const { return targetFlag("canPaste"); }
bool FocusedTextCommands::canSelectAll() const {
    return m_target && !m_target->property("text").toString().isEmpty();
}

void FocusedTextCommands::undo() { if (canUndo()) run("undo"); }
void FocusedTextCommands::redo() { if (canRedo()) run("redo"); }
void FocusedTextCommands::cut() { if (canCut()) run("cut"); }
void FocusedTextCommands::copy() { if (canCopy()) run("copy"); }
void FocusedTextCommands::paste() { if (canPaste()) run("paste"); }
void FocusedTextCommands::selectAll() { if (canSelectAll()) run("selectAll"); }

void FocusedTextCommands::run(const char* method) {
    QMetaObject::invokeMethod(m_target, method);
    // A command picked from a menu leaves focus where the menu put it; the field takes it back.
    if (m_target && !m_target->hasActiveFocus()) {
        m_target->forceActiveFocus();
    }
}

} // namespace vantorel
