import QtQuick
import QtQuick.Layouts
import Vantorel

// One offered model: the choice mark, its name with the recommendation badge, its disk
// footprint and memory need, and its parameter size. Pressing it chooses the model.
Rectangle {
    id: rowItem
    objectName: "setupModelRow"

    // The Repeater's model entry (see SetupWizardController.modelRows).
    required property var modelData
    readonly property var row: modelData
    signal pressed()

    readonly property bool selected: row.isSelected
    implicitHeight: layout.implicitHeight + 16
    radius: 8
    color: selected ? Qt.rgba(0.17, 0.44, 0.84, 0.08) : Theme.controlBackground
    border.width: selected ? 1.5 : 1
    border.color: selected ? Theme.accent : Qt.rgba(0.43, 0.43, 0.45, 0.15)

    RowLayout {
        id: layout
        x: 10
        y: 8
        width: parent.width - 20
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: rowItem.selected ? "largecircle.fill.circle" : "circle"
            color: rowItem.selected ? Theme.accent : Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            // The badge goes under the name when both do not fit on one line.
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    text: rowItem.row.displayName
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.primaryText
                }
                Rectangle {
                    objectName: "recommendedBadge"
                    visible: rowItem.row.isRecommended
                    width: badgeText.implicitWidth + 12
                    height: badgeText.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(0.18, 0.62, 0.27, 0.15)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "Recommended for your computer"
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.bold: true
                        color: Theme.green
                    }
                }
            }
            Text {
                objectName: "modelFootprint"
                Layout.fillWidth: true
                text: rowItem.row.footprint
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: sizeText.implicitWidth + 16
            implicitHeight: sizeText.implicitHeight + 6
            radius: 6
            color: Qt.rgba(0.43, 0.43, 0.45, 0.12)
            Text {
                id: sizeText
                anchors.centerIn: parent
                text: rowItem.row.parameterSize
                textFormat: Text.PlainText
                font.pixelSize: Theme.captionSize
                font.weight: Font.Medium
                color: Theme.primaryText
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: rowItem.pressed()
    }
}
