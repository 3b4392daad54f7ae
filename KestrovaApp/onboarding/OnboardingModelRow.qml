import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// One offered model of the local setup step: the radio mark, its name with the badges, its
// sizes and its parameter size.
AbstractButton {
    id: rowButton

    property var row: ({})

    implicitHeight: content.implicitHeight + 14
    focusPolicy: Qt.NoFocus
    // Held while a download runs.
    opacity: enabled ? 1 : 0.55

    background: Rectangle {
        radius: 8
        color: rowButton.row.isSelected ? OnboardingPalette.faded(OnboardingPalette.crimson, 0.05)
                                        : Theme.controlBackground
        border.width: rowButton.row.isSelected ? 1.5 : 1
        border.color: rowButton.row.isSelected ? OnboardingPalette.crimson
                                               : OnboardingPalette.faded(Theme.primaryText, 0.1)
    }
    contentItem: Item {
        RowLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 11
            anchors.rightMargin: 11
            spacing: 10

            Icon {
                name: rowButton.row.isSelected ? "largecircle.fill.circle" : "circle"
                size: 15
                color: rowButton.row.isSelected ? OnboardingPalette.crimson : Theme.secondaryText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        text: rowButton.row.displayName || ""
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.primaryText
                    }
                    OnboardingBadge {
                        objectName: "recommendedBadge"
                        visible: !!rowButton.row.isRecommended
                        text: "Recommended"
                        tint: OnboardingPalette.forest
                    }
                    OnboardingBadge {
                        objectName: "installedBadge"
                        visible: !!rowButton.row.isInstalled
                        text: "Installed ✓"
                        tint: Theme.blue
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: rowButton.row.sizeLine || ""
                    font.pixelSize: 11
                    color: Theme.secondaryText
                }
            }
            Text {
                textFormat: Text.PlainText
                text: rowButton.row.parameterSize || ""
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.family: "monospace"
                color: Theme.secondaryText
            }
        }
    }
}
