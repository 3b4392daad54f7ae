import QtQuick
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Setup

// The wizard's header: the symbol, the title and subtitle, and the machine's memory.
Item {
    id: header

    required property SetupWizardController wizard

    implicitHeight: row.implicitHeight + 34
    Layout.minimumHeight: implicitHeight

    RowLayout {
        id: row
        x: 24
        y: 20
        width: parent.width - 48
        spacing: 14

        Icon {
            name: "cpu.fill"
            size: 32
            color: Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            PlainLabel {
                Layout.fillWidth: true
                text: "Setup Local AI Engine"
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.bold: true
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Download and run local neural models completely offline via Ollama."
                wrapMode: Text.Wrap
                font.pixelSize: Theme.subheadlineSize
                color: Theme.secondaryText
            }
        }
        Rectangle {
            objectName: "memoryBadge"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: badgeRow.implicitWidth + 20
            implicitHeight: badgeRow.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(0.12, 0.44, 0.88, 0.12)
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.blue
                }
                PlainLabel {
                    objectName: "memoryBadgeText"
                    text: header.wizard.memoryBadgeText
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.blue
                }
            }
        }
    }
}
