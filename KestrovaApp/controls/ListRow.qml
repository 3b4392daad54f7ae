import QtQuick
import QtQuick.Controls

// One row of a list the keyboard walks: the list is one Tab stop and its arrows move the
// current row; Return, Enter or Space activate the row (`clicked`), the Menu key or Shift+F10
// ask for its context menu (`menuRequested`), as a right click does. Its `text` is the
// accessible name; the row draws its own content.
ItemDelegate {
    id: row

    signal menuRequested()

    Accessible.role: Accessible.ListItem
    Accessible.name: text
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    // Rows mostly draw their own content; this one keeps a bare caption plain as well.
    contentItem: PlainLabel {
        text: row.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    Keys.onMenuPressed: row.menuRequested()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            row.menuRequested()
            event.accepted = true
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.menuRequested()
    }
}
