import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// One message of the transcript: the user's question as a bubble on the right, or the answer
// on the left with its reasoning, its sources as citation chips and a copy button. All text is
// shown as plain text: answers may repeat markup planted in the documents they quote.
Item {
    id: row

    required property MainWindowController controller
    property string messageId
    property string role
    property string content
    property string thinkingContent
    property bool hasThinking: false
    property var citations: []
    // The answer that is still arriving (the last row while its session generates).
    property bool isStreaming: false

    readonly property bool isUser: role === "user"
    readonly property bool showsThinking: hasThinking && thinkingContent.trim().length > 0
    readonly property bool isCopied: controller.copiedMessageId === messageId
    // The output limit the answer was cut off at (0: not cut off), and the limit a retry would
    // raise it to (0: no retry offer).
    readonly property int cutAtLimit: AppState.truncatedMessageMaxTokens[messageId] || 0
    readonly property int retryLimit: cutAtLimit > 0 ? AppState.retryOutputLimit(messageId) : 0

    implicitHeight: isUser ? userBubble.height : assistantRow.implicitHeight

    // The user's bubble: at the right, with at least 40 points free at its left.
    Rectangle {
        id: userBubble
        objectName: "userBubble"
        visible: row.isUser
        anchors.right: parent.right
        width: Math.min(userText.implicitWidth, row.width - 40 - 28) + 28
        height: userText.height + 20
        radius: 14
        color: Theme.accent

        TextEdit {
            id: userText
            x: 14
            y: 10
            width: Math.min(implicitWidth, row.width - 40 - 28)
            text: row.isUser ? row.content : ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: Theme.bodySize
            color: "white"
            selectionColor: "#9cc1f5"
        }
    }

    RowLayout {
        id: assistantRow
        visible: !row.isUser
        width: parent.width
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            name: "sparkles"
            size: 14
            color: Theme.accent
        }

        Rectangle {
            objectName: "assistantBubble"
            Layout.fillWidth: true
            Layout.maximumWidth: row.width - 14 - 8 - 30
            Layout.preferredHeight: bubbleColumn.implicitHeight + 24
            radius: 12
            color: Theme.controlBackground
            border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                  Theme.secondaryText.b, 0.15)
            border.width: 1

            ColumnLayout {
                id: bubbleColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                ThinkingDisclosure {
                    objectName: "thinkingDisclosure"
                    visible: row.showsThinking
                    Layout.fillWidth: true
                    thinkingText: row.thinkingContent
                    isActivelyThinking: row.content.length === 0 && row.controller.isGenerating
                }

                // A selectable answer re-lays out its whole text on every change: while it
                // streams it is shown as light text, and becomes selectable when it is complete.
                Loader {
                    visible: row.content.length > 0
                    Layout.fillWidth: true
                    sourceComponent: row.isStreaming ? streamingAnswer : finishedAnswer
                }
                Component {
                    id: streamingAnswer
                    Text {
                        objectName: "answerText"
                        text: row.content
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.bodySize
                        color: Theme.primaryText
                    }
                }
                Component {
                    id: finishedAnswer
                    TextEdit {
                        objectName: "answerText"
                        text: row.content
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: Theme.bodySize
                        color: Theme.primaryText
                    }
                }

                Text {
                    objectName: "answerPlaceholder"
                    visible: row.content.length === 0 && !row.hasThinking
                    text: "..."
                    font.pixelSize: Theme.bodySize
                    color: Theme.secondaryText
                }

                RetryOffer {
                    objectName: "retryOffer"
                    visible: row.role === "assistant" && row.retryLimit > 0
                    Layout.fillWidth: true
                    usedLimit: row.cutAtLimit
                    retryLimit: row.retryLimit
                    canRetry: !row.controller.isGenerating
                    onRetryClicked: AppState.retryWithExpandedBudget(row.controller.activeSessionId,
                                                                     row.messageId)
                }

                ColumnLayout {
                    objectName: "sources"
                    visible: (row.citations || []).length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 4

                    Text {
                        text: "Sources:"
                        font.pixelSize: Theme.caption2Size
                        font.weight: Font.DemiBold
                        color: Theme.secondaryText
                    }
                    // Wraps like a line of words; a chip wider than the row stays whole on its
                    // own line.
                    Flow {
                        objectName: "citationFlow"
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: row.citations
                            CitationPillView {
                                required property var modelData
                                required property int index
                                objectName: "citationChip"
                                anchor: modelData.anchor
                                titleOverride: modelData.anchor.badgeTitle
                                help: modelData.documentTitle + ": " + modelData.snippet
                                onClicked: row.controller.clickCitation(row.messageId, index)
                            }
                        }
                    }
                }

                RowLayout {
                    visible: row.content.length > 0
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    AbstractButton {
                        objectName: "copyButton"
                        implicitWidth: copyLabel.implicitWidth
                        implicitHeight: copyLabel.implicitHeight
                        hoverEnabled: true
                        onClicked: row.controller.copyMessage(row.messageId)
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Copy message to clipboard"
                        contentItem: Row {
                            id: copyLabel
                            spacing: 3
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: row.isCopied ? "checkmark" : "doc.on.doc"
                                size: Theme.caption2Size + 1
                                color: row.isCopied ? Theme.green : Theme.secondaryText
                            }
                            Text {
                                objectName: "copyLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.isCopied ? "Copied" : "Copy"
                                font.pixelSize: Theme.caption2Size
                                color: row.isCopied ? Theme.green : Theme.secondaryText
                            }
                        }
                    }
                }
            }
        }

        Item { Layout.minimumWidth: 30; Layout.fillWidth: false }
    }
}
