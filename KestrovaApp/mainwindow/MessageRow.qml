import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.State
import Vantorel.Viewer
import Vantorel.MainWindow

// One message of the transcript: the user's question as a bubble on the right, or the answer
// on the left with its reasoning, its sources as citation chips and a copy button. Only the
// answer's own Markdown is rendered (escaped first); everything else is shown as plain text.
Item {
    id: row

    required property MainWindowController controller
    property string messageId
    // A MessageRole value.
    property int role: MessageRole.User
    property string content
    property string thinkingContent
    property bool hasThinking: false
    // The message's citations (citationRecord values).
    property var citations: []

    readonly property bool isUser: role === MessageRole.User
    readonly property bool showsThinking: hasThinking && thinkingContent.trim().length > 0
    readonly property bool isCopied: controller.copiedMessageId === messageId
    // The output limit the answer was cut off at (0: not cut off), and the limit a retry would
    // raise it to (0: no retry offer).
    readonly property int cutAtLimit: AppState.retryOffers.truncatedMessageMaxTokens[messageId] || 0
    readonly property int retryLimit: cutAtLimit > 0 ? AppState.retryOffers.retryOutputLimit(messageId) : 0

    // A citation link of the answer opens its passage as the chip of the same citation does.
    function openCitation(citation) {
        const all = row.citations || []
        for (let i = 0; i < all.length; ++i) {
            if (all[i].sourceIndex === citation.sourceIndex) {
                row.controller.clickCitation(row.messageId, i)
                return
            }
        }
    }

    // Every width below comes from a binding on the row's width, so a row measures its final
    // height the moment the transcript makes it; a layout would size its children a pass later,
    // and the transcript lays out its rows by the height they had when they were made.
    implicitHeight: isUser ? userBubble.height : assistantBubble.height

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

    Icon {
        visible: !row.isUser
        y: 4
        name: "sparkles"
        size: 14
        color: Theme.accent
    }

    // The bubble, with at least 30 points free at its right.
    Rectangle {
        id: assistantBubble
        objectName: "assistantBubble"
        visible: !row.isUser
        x: 14 + 8
        width: Math.max(0, row.width - x - 8 - 30)
        height: bubbleColumn.height + 24
        radius: 12
        color: Theme.controlBackground
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                              Theme.secondaryText.b, 0.15)
        border.width: 1

        Column {
            id: bubbleColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            ThinkingDisclosure {
                objectName: "thinkingDisclosure"
                visible: row.showsThinking
                width: parent.width
                thinkingText: row.thinkingContent
                isActivelyThinking: row.content.length === 0 && row.controller.isGenerating
            }

            AnswerView {
                objectName: "answerText"
                visible: row.content.length > 0
                width: parent.width
                text: row.isUser ? "" : row.content
                citations: row.citations
                onCitationActivated: (citation) => row.openCitation(citation)
            }

            PlainLabel {
                objectName: "answerPlaceholder"
                visible: row.content.length === 0 && !row.hasThinking
                text: "..."
                color: Theme.secondaryText
            }

            RetryOffer {
                objectName: "retryOffer"
                visible: row.role === MessageRole.Assistant && row.retryLimit > 0
                width: parent.width
                usedLimit: row.cutAtLimit
                retryLimit: row.retryLimit
                canRetry: !row.controller.isGenerating
                onRetryClicked: AppState.retryWithExpandedBudget(row.controller.activeSessionId,
                                                                 row.messageId)
            }

            Column {
                objectName: "sources"
                visible: (row.citations || []).length > 0
                width: parent.width
                topPadding: 4
                spacing: 4

                PlainLabel {
                    text: "Sources:"
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.DemiBold
                    color: Theme.secondaryText
                }
                // Wraps like a line of words; a chip wider than the row stays whole on its
                // own line.
                Flow {
                    objectName: "citationFlow"
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: row.citations
                        CitationPillView {
                            required property citationRecord modelData
                            required property int index
                            objectName: "citationChip"
                            anchor: modelData.anchor
                            titleOverride: modelData.anchor.badgeTitle
                            help: modelData.documentTitle + ": " + modelData.snippet
                            // Named by its label; the hover text (document and passage) describes it.
                            Accessible.name: titleOverride.length > 0
                                             ? titleOverride : modelData.anchor.badgeTitle
                            Accessible.description: help
                            onClicked: row.controller.clickCitation(row.messageId, index)
                        }
                    }
                }
            }

            Item {
                visible: row.content.length > 0
                width: parent.width
                height: copyButton.height
                AbstractButton {
                    id: copyButton
                    objectName: "copyButton"
                    anchors.right: parent.right
                    implicitWidth: copyLabel.implicitWidth
                    implicitHeight: copyLabel.implicitHeight
                    text: copyText.text
                    Accessible.name: text
                    Accessible.description: copyHelp.text
                    hoverEnabled: true
                    onClicked: row.controller.copyMessage(row.messageId)
                    PlainToolTip {
                        id: copyHelp
                        visible: copyButton.hovered
                        delay: 600
                        text: "Copy message to clipboard"
                    }
                    contentItem: Row {
                        id: copyLabel
                        spacing: 3
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.isCopied ? "checkmark" : "doc.on.doc"
                            size: Theme.caption2Size + 1
                            color: row.isCopied ? Theme.green : Theme.secondaryText
                        }
                        PlainLabel {
                            id: copyText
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
}
