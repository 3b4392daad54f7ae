import QtQuick

// A row whose items share its width equally and are all as tall as the tallest of them needs.
// Positioners rather than layouts: a wrapped text's height depends on the width it is given,
// and a layout sizes by the height it reported before wrapping.
Row {
    id: row

    readonly property real tallest: {
        let height = 0
        for (let i = 0; i < children.length; ++i) {
            height = Math.max(height, children[i].implicitHeight)
        }
        return height
    }
    height: tallest + topPadding + bottomPadding

    Component.onCompleted: {
        for (let i = 0; i < children.length; ++i) {
            children[i].width = Qt.binding(
                () => (row.width - row.spacing * (row.children.length - 1)) / row.children.length)
            children[i].height = Qt.binding(() => row.tallest)
        }
    }
}
