import QtQuick
import Vantorel.Controls
import Vantorel.State
import Vantorel.Viewer

// The text of one answer, block by block: prose as rich text made from its Markdown (every
// character escaped, so nothing an answer holds is markup or loads anything), code blocks in
// their box. A click on a link goes through the blocks' router: a citation comes back as
// citationActivated, a web link opens in the browser, anything else does nothing.
//
// A plain Column with bound widths: the blocks come and go as the answer streams, and a layout
// resized in the frame a Repeater row goes away can crash; each block also measures its
// height at its final width as it is made.
Column {
    id: answer

    // The answer's Markdown, as its message holds it.
    property string text
    // The answer's citations (citationRecord values).
    property var citations: []
    signal citationActivated(citationRecord citation)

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
            required property int kind
            required property string html
            required property string language
            required property string code

            width: answer.width
            implicitHeight: kind === AnswerBlockListModel.Code ? codeBlock.implicitHeight
                                                             : prose.implicitHeight

            // Read-only and selectable, so a passage of the answer can be quoted.
            TextEdit {
                id: prose
                objectName: "answerProse"
                // The rich text it was given, before the document normalises it.
                readonly property string sourceHtml: visible ? block.html : ""
                visible: block.kind === AnswerBlockListModel.Prose
                width: parent.width
                text: sourceHtml
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                font.pixelSize: Theme.bodySize
                color: Theme.primaryText
                selectionColor: Theme.accent
                onLinkActivated: (link) => blocks.activateLink(link)
                HoverHandler {
                    cursorShape: prose.hoveredLink.length > 0 ? Qt.PointingHandCursor
                                                              : Qt.IBeamCursor
                }
            }
            CodeBlock {
                id: codeBlock
                objectName: "answerCode"
                visible: block.kind === AnswerBlockListModel.Code
                width: parent.width
                language: block.language
                code: block.code
                onCopyClicked: blocks.copyCode(block.index)
            }
        }
    }
}
