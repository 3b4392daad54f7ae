import QtQuick
import QtQuick.Layouts
import Vantorel

// The text of one answer, block by block: prose as rich text made from its Markdown (every
// character escaped, so nothing an answer holds is markup or loads anything), code blocks in
// their box. A click on a link goes through the blocks' router: a citation comes back as
// citationActivated, a web link opens in the browser, anything else does nothing.
ColumnLayout {
    id: answer

    // The answer's Markdown, as its message holds it.
    property string text
    property var citations: []
    signal citationActivated(var citation)

    spacing: 8

    AnswerBlockListModel {
        id: blocks
        content: answer.text
        citations: answer.citations
        onCitationActivated: (citation) => answer.citationActivated(citation)
    }

    Repeater {
        model: blocks
        // Blocks keep their rows while the answer grows, so a code block's "Copied" stays.
        delegate: Item {
            id: block
            required property int index
            required property string kind
            required property string html
            required property string language
            required property string code

            Layout.fillWidth: true
            implicitHeight: kind === "code" ? codeBlock.implicitHeight : prose.implicitHeight

            Text {
                id: prose
                objectName: "answerProse"
                visible: block.kind === "prose"
                width: parent.width
                text: visible ? block.html : ""
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                lineHeight: 1.2
                font.pixelSize: Theme.bodySize
                color: Theme.primaryText
                linkColor: Theme.accent
                onLinkActivated: (link) => blocks.activateLink(link)
                HoverHandler {
                    cursorShape: prose.hoveredLink.length > 0 ? Qt.PointingHandCursor
                                                              : Qt.ArrowCursor
                }
            }
            CodeBlock {
                id: codeBlock
                objectName: "answerCode"
                visible: block.kind === "code"
                width: parent.width
                language: block.language
                code: block.code
                onCopyClicked: blocks.copyCode(block.index)
            }
        }
    }
}
