import QtQuick
import QtQuick.Controls

// One row of a list the keyboard walks: the list is one Tab stop and its arrows move the
// current row; Return, Enter or Space activate the row (`clicked`), the Menu key or Shift+F10
// ask for its context menu (`menuRequested`), as a right click does. Its `title` (or, for a
// caption of the program's own, its `text`) is the accessible name; the row draws its own
// content.
ItemDelegate {
    id: row

    // What the row stands for (a chat's or a document's title). Not `text`: the button would
    // take a "&" in it ("R&D budget") for a shortcut mark and answer Alt+D.
    property string title
    signal menuRequested()

    Accessible.role: Accessible.ListItem
    Accessible.name: title.length > 0 ? title : text
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    // Rows mostly draw their own content; this one keeps a bare caption plain as well.
    contentItem: PlainLabel {
        text: row.title.length > 0 ? row.title : row.text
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
