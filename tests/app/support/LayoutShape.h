// A shape of the item tree that Qt 6.4 does not survive: a Repeater placed directly in a
// RowLayout, ColumnLayout or GridLayout. When the Repeater drops a row while the layout is
// resized in the same frame, the layout may still lay out the destroyed row and crash.
#pragma once

#include <QQuickItem>
#include <QStringList>

namespace vantorel::test {

// Each Repeater under `root` whose parent is a layout, named by the layout's class and
// object name.
inline QStringList repeatersDirectlyInLayouts(QQuickItem* root) {
    QStringList found;
    if (!root) {
        return found;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->inherits("QQuickRepeater") && root->inherits("QQuickLayout")) {
            found.append(QString::fromLatin1(root->metaObject()->className()) + " " + root->objectName());
        }
        found += repeatersDirectlyInLayouts(child);
    }
    return found;
}

} // namespace vantorel::test
