import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.State
import Vantorel.Shell

// One legal text, line by line (title, subheadings, body lines with inline Markdown, spacers).
// The text is read afresh each time the tab is shown, so a replaced file shows at once.
ScrollView {
    id: view

    required property int tab

    contentWidth: availableWidth
    clip: true
    // Always shown: a legal text is longer than the sheet, and the bar says so.
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    function reload() {
        AppState.readLegalText(tab)
    }
    onVisibleChanged: if (visible) reload()
    Component.onCompleted: if (visible) reload()

    InformationSheetLegalLines {
        id: lines
    }
    Connections {
        target: AppState
        function onLegalTextRead(tab, markdown) {
            if (tab === view.tab) {
                lines.markdown = markdown
            }
        }
    }

    Column {
        objectName: "legalLines"
        width: view.availableWidth
        padding: 2
        // Clear of the scroll bar.
        rightPadding: 14
        spacing: 6

        Repeater {
            model: lines
            delegate: Item {
                id: line
                required property int kind
                required property string text
                required property string html
                readonly property bool isTitle: kind === InformationSheetLegalLines.Title
                readonly property bool isHeading: kind === InformationSheetLegalLines.Heading

                width: parent.width - parent.leftPadding - parent.rightPadding
                height: kind === InformationSheetLegalLines.Spacer ? 2
                      : kind === InformationSheetLegalLines.Body ? body.implicitHeight
                      : isHeading ? heading.implicitHeight + 6
                      : heading.implicitHeight + 2

                PlainLabel {
                    id: heading
                    objectName: line.isTitle ? "legal title" : "legal heading"
                    visible: line.isTitle || line.isHeading
                    y: line.isHeading ? 6 : 0
                    width: parent.width
                    text: visible ? line.text : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: line.isTitle ? 16 : Theme.subheadlineSize + 1
                    font.weight: Font.DemiBold
                }
                // Our own renderer's output: every character escaped, links as written.
                TextEdit {
                    id: body
                    objectName: "legalBody"
                    visible: line.kind === InformationSheetLegalLines.Body
                    width: parent.width
                    textFormat: TextEdit.RichText
                    text: visible ? line.html : ""
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Theme.bodySize
                    color: Theme.primaryText
                    selectionColor: Theme.accent
                    onLinkActivated: (link) => lines.activateLink(link)
                }
            }
        }
    }
}
