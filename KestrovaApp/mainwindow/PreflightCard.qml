import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The request held at the preflight gate: why it is held, what will be sent, how large and long
// the answer is expected to be, the per-request output and thinking choices, and the buttons
// that run or cancel it. It changes nothing itself; its host acts on each signal.
Rectangle {
    id: card

    property pendingPreflightRecord pending
    property bool isBlockedByStrictLocalMode: false
    // mode: the mode picked, a Modes.BudgetMode.
    signal changeMode(int mode)
    signal changeManualCap(int tokens)
    signal toggleThinking(bool enabled)
    signal cancel()
    signal runWithoutThinking()
    signal run()

    readonly property var estimate: pending.estimate || ({})
    readonly property bool isCloud: estimate.isCloudRequest === true
    readonly property color tint: isCloud ? Theme.orange : Theme.accent
    readonly property bool isManual: pending.mode === Modes.ManualCap
    readonly property bool thinkingOn: pending.enableThinking === true
    readonly property real oneRowWidth: modeButtons.implicitWidth + thinkingSwitch.implicitWidth
                                        + 8 + 24 + (isManual ? rowMaxOutput.implicitWidth + 12 : 0)
    readonly property bool controlsInOneRow: column.width >= oneRowWidth

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.controlBackground
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)
    border.width: 1
    clip: true

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        // Title and badge keep their whole width; the model identifier (where the request
        // goes) takes the rest of the row, cut in the middle, or a line of its own below them
        // when the rest is too short to read. Every width comes from the texts themselves, so
        // the header is right in the frame that first shows a request.
        GridLayout {
            id: header
            objectName: "cardHeader"
            Layout.fillWidth: true
            readonly property real leadingWidth: headerIcon.implicitWidth + titleText.implicitWidth
                                                 + badge.implicitWidth + 3 * columnSpacing
            readonly property bool modelInRow:
                leadingWidth + 8 + Math.min(modelIdentifier.implicitWidth, 160) <= column.width
            columns: modelInRow ? 4 : 3
            columnSpacing: 8
            rowSpacing: 4
            Icon {
                id: headerIcon
                name: card.isCloud ? "cloud.fill" : "clock.badge.exclamationmark"
                size: Theme.subheadlineSize + 2
                color: card.tint
                Accessible.ignored: true
            }
            PlainLabel {
                id: titleText
                objectName: "cardTitle"
                Layout.minimumWidth: implicitWidth
                text: card.isCloud ? "Confirm Cloud API Request" : "Heavy Query — Confirm Run"
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
                maximumLineCount: 1
            }
            Rectangle {
                id: badge
                objectName: "complexityBadgeCapsule"
                Layout.minimumWidth: implicitWidth
                Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                Layout.fillWidth: !header.modelInRow
                Layout.maximumWidth: implicitWidth
                implicitWidth: badgeText.implicitWidth + 12
                implicitHeight: badgeText.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.14)
                PlainLabel {
                    id: badgeText
                    objectName: "complexityBadge"
                    anchors.centerIn: parent
                    text: PreflightCardText.complexityBadge(card.estimate.complexity || "")
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.Medium
                    color: card.tint
                }
            }
            PlainLabel {
                id: modelIdentifier
                objectName: "cardModelIdentifier"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.leftMargin: header.modelInRow ? 8 : 0
                Layout.columnSpan: header.modelInRow ? 1 : 3
                text: card.pending.modelIdentifier || ""
                elide: Text.ElideMiddle
                maximumLineCount: 1
                horizontalAlignment: header.modelInRow ? Text.AlignRight : Text.AlignLeft
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
                // Cut or not, where the request goes is there in full.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                HoverHandler { id: modelHover }
                PlainToolTip {
                    visible: modelHover.hovered && modelIdentifier.truncated
                    delay: 600
                    text: modelIdentifier.text
                }
            }
        }

        PlainLabel {
            objectName: "cardQuestion"
            Layout.fillWidth: true
            text: "\"" + (card.pending.userQuery || "") + "\""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            PlainLabel {
                objectName: "contextSummary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: PreflightCardText.contextSummary(card.pending)
                font.pixelSize: Theme.captionSize
            }
            PlainLabel {
                objectName: "expectedOutput"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: PreflightCardText.expectedOutput(card.pending)
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Row {
                id: modeButtons
                objectName: "modePicker"
                Layout.preferredWidth: 170
                ButtonGroup { id: modeGroup }
                Repeater {
                    model: [{ label: "Auto-Elastic", mode: Modes.AutoElastic },
                            { label: "Manual", mode: Modes.ManualCap }]
                    Button {
                        required property var modelData
                        objectName: "mode " + modelData.label
                        width: 85
                        checkable: true
                        checked: card.pending.mode === modelData.mode
                        ButtonGroup.group: modeGroup
                        text: modelData.label
                        font.pixelSize: Theme.captionSize
                        onClicked: if (card.pending.mode !== modelData.mode)
                                       card.changeMode(modelData.mode)
                    }
                }
            }
            MaxOutputPicker {
                id: rowMaxOutput
                visible: card.isManual && card.controlsInOneRow
                tokens: card.pending.manualCapTokens || 0
                onPicked: value => card.changeManualCap(value)
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            Switch {
                id: thinkingSwitch
                objectName: "thinkingSwitch"
                text: "Thinking"
                font.pixelSize: Theme.captionSize
                checked: card.thinkingOn
                onToggled: card.toggleThinking(checked)
            }
        }
        MaxOutputPicker {
            visible: card.isManual && !card.controlsInOneRow
            tokens: card.pending.manualCapTokens || 0
            onPicked: value => card.changeManualCap(value)
        }

        RowLayout {
            objectName: "maskingLine"
            visible: card.isCloud
            spacing: 6
            readonly property bool masked: card.pending.obfuscateCloudPII === true
            Icon {
                name: parent.masked ? "lock.shield" : "exclamationmark.triangle.fill"
                size: Theme.captionSize + 2
                color: parent.masked ? Theme.teal : Theme.orange
            }
            PlainLabel {
                text: PreflightCardText.maskingLine(card.pending)
                font.pixelSize: Theme.captionSize
                color: parent.masked ? Theme.teal : Theme.orange
            }
        }

        RowLayout {
            objectName: "strictLocalBlock"
            visible: card.isBlockedByStrictLocalMode
            spacing: 6
            Icon {
                name: "exclamationmark.shield.fill"
                size: Theme.captionSize + 2
                color: Theme.red
                Accessible.ignored: true
            }
            PlainLabel {
                text: "Blocked by Strict Local Mode (external endpoint)"
                font.pixelSize: Theme.captionSize
                color: Theme.red
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            IconCaptionButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: card.cancel()
            }
            Item { Layout.fillWidth: true }
            IconCaptionButton {
                objectName: "skipThinkingButton"
                visible: card.thinkingOn
                enabled: !card.isBlockedByStrictLocalMode
                text: "Skip Thinking & Run"
                onClicked: card.runWithoutThinking()
            }
            ProminentButton {
                id: runButton
                objectName: "runButton"
                enabled: !card.isBlockedByStrictLocalMode
                text: "Run Query"
                tint: card.tint
                onClicked: card.run()
            }
        }
    }
}
