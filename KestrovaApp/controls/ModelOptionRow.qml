import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls

// One offered local model, as the setup wizard and the onboarding's local step list them: the
// choice mark, its name with its badges, its sizes and its parameter size. The row is one
// choice of a few: Tab reaches it, Space (or a click) chooses it; Return is left to the sheet,
// which presses its default button (the install or the download).
ListRow {
    id: rowButton

    // The row's map (see ModelOptionRows.h).
    property var row: ({})
    // The mark's and the chosen frame's colour.
    property color accent: Theme.accent
    property string recommendedLabel: "Recommended"
    property color recommendedTint: Theme.green
    // The onboarding's tighter row: its parameter size as plain monospaced text.
    property bool compact: false

    readonly property bool selected: !!row.isSelected

    text: row.displayName || ""
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: event => event.accepted = false
    Keys.onEnterPressed: event => event.accepted = false
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    leftPadding: compact ? 11 : 10
    rightPadding: leftPadding
    topPadding: compact ? 7 : 8
    bottomPadding: topPadding
    // Held while a download runs.
    opacity: enabled ? 1 : 0.55

    // A cut name is shown whole on hover; its accessible name is whole anyway.
    ToolTip.visible: hovered && name.truncated
    ToolTip.text: text
    ToolTip.delay: 600

    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: row.sizeLine || ""

    background: Rectangle {
        radius: 8
        color: rowButton.selected ? Qt.rgba(rowButton.accent.r, rowButton.accent.g,
                                            rowButton.accent.b, rowButton.compact ? 0.05 : 0.08)
                                  : Theme.controlBackground
        border.width: rowButton.selected ? 1.5 : 1
        border.color: rowButton.selected ? rowButton.accent
                    : rowButton.compact ? Qt.rgba(0.11, 0.11, 0.12, 0.1)
                    : Qt.rgba(0.43, 0.43, 0.45, 0.15)
        FocusRing { control: rowButton }
    }

    contentItem: RowLayout {
        id: content
        spacing: rowButton.compact ? 10 : 12

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: rowButton.selected ? "largecircle.fill.circle" : "circle"
            size: 15
            color: rowButton.selected ? rowButton.accent : Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            // The badges keep to the name's line: a name too long for the row is cut instead.
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(name.implicitHeight, badges.implicitHeight)
                PlainLabel {
                    id: name
                    objectName: "modelName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth,
                                    parent.width - (badges.width > 0 ? badges.width + 6 : 0))
                    text: rowButton.text
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Row {
                    id: badges
                    x: name.width + 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    ModelOptionBadge {
                        objectName: "recommendedBadge"
                        visible: !!rowButton.row.isRecommended
                        text: rowButton.recommendedLabel
                        tint: rowButton.recommendedTint
                    }
                    ModelOptionBadge {
                        objectName: "installedBadge"
                        visible: !!rowButton.row.isInstalled
                        text: "Installed ✓"
                        tint: Theme.blue
                    }
                }
            }
            PlainLabel {
                objectName: "modelSizeLine"
                Layout.fillWidth: true
                text: rowButton.row.sizeLine || ""
                elide: Text.ElideRight
                font.pixelSize: rowButton.compact ? 11 : Theme.caption2Size
                color: Theme.secondaryText
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: sizeText.implicitWidth + (rowButton.compact ? 0 : 16)
            implicitHeight: sizeText.implicitHeight + (rowButton.compact ? 0 : 6)
            radius: 6
            color: rowButton.compact ? "transparent" : Qt.rgba(0.43, 0.43, 0.45, 0.12)
            PlainLabel {
                id: sizeText
                anchors.centerIn: parent
                text: rowButton.row.parameterSize || ""
                font.pixelSize: rowButton.compact ? 11 : Theme.captionSize
                font.weight: rowButton.compact ? Font.DemiBold : Font.Medium
                font.family: rowButton.compact ? "monospace" : Qt.application.font.family
                color: rowButton.compact ? Theme.secondaryText : Theme.primaryText
            }
        }
    }
}
