import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// The offer under an answer cut off at its output limit: what limit it hit, and a button that
// runs the question again into the same answer with the raised limit. Side by side when both
// fit the width, else the button under the notice.
Rectangle {
    id: offer

    // The limit the answer was cut at, and the one a retry would run with.
    property int usedLimit: 0
    property int retryLimit: 0
    property bool canRetry: true
    signal retryClicked()

    readonly property bool fitsOnOneLine:
        notice.implicitWidth + 8 + retryButton.implicitWidth + 20 <= width

    // From the parts' own heights, so it is right as the row is made (the grid's own size comes a
    // layout pass later).
    implicitHeight: (fitsOnOneLine ? Math.max(notice.implicitHeight, retryButton.implicitHeight)
                                   : notice.implicitHeight + 6 + retryButton.implicitHeight) + 12
    radius: 8
    color: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.1)
    border.color: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.25)
    border.width: 1

    GridLayout {
        id: arrangement
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        columns: offer.fitsOnOneLine ? 3 : 1
        columnSpacing: 8
        rowSpacing: 6

        RowLayout {
            id: notice
            spacing: 8
            Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
            Icon {
                name: "exclamationmark.triangle.fill"
                size: Theme.captionSize
                color: Theme.orange
                Accessible.ignored: true
            }
            PlainLabel {
                objectName: "retryNotice"
                text: "Reached " + TokenPresetHelpers.grouped(offer.usedLimit) + "-token output limit"
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
        }
        Item {
            visible: offer.fitsOnOneLine
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        ProminentButton {
            id: retryButton
            objectName: "retryButton"
            Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
            text: "Increase Limit & Retry (" + TokenPresetHelpers.grouped(offer.retryLimit) + ")"
            enabled: offer.canRetry
            tint: Theme.orange
            onClicked: offer.retryClicked()
        }
    }
}
