import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Setup

// The model-selection page: the offered models, the precision and the banner of the last run
// (its failure, its Strict Local Mode refusal or its status), scrolled into view when a new
// failure arrives.
ScrollView {
    id: page
    objectName: "setupModelSelectionPage"

    required property SetupWizardController wizard

    clip: true
    contentWidth: availableWidth
    contentHeight: content.implicitHeight + 32
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    Connections {
        target: page.wizard
        function onErrorBannerRevealRequested() { revealTimer.restart() }
    }
    // After the banner has been laid out with its new text.
    Timer {
        id: revealTimer
        interval: 0
        onTriggered: {
            const flick = page.contentItem
            const bottom = content.y + banner.y + banner.height + 16
            const target = Math.max(0, Math.min(bottom, flick.contentHeight) - flick.height)
            revealAnimation.to = target
            revealAnimation.restart()
        }
    }
    // The sheet grows as the banner appears: a scroll under way is aimed again at each step,
    // and one made before goes back in bounds.
    Connections {
        target: page.contentItem
        function onHeightChanged() {
            if (revealAnimation.running) {
                revealTimer.restart()
            } else {
                page.contentItem.returnToBounds()
            }
        }
    }
    FocusScroller { flickable: page.contentItem }
    NumberAnimation {
        id: revealAnimation
        target: page.contentItem
        property: "contentY"
        duration: 200
        easing.type: Easing.InOutQuad
    }

    ColumnLayout {
        id: content
        x: 24
        y: 16
        width: page.availableWidth - 48
        spacing: 12

        PlainLabel {
            text: "Choose a model to install:"
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
        }

        // Rows sit in a plain Column: a layout that still lists a row its Repeater has just
        // destroyed can crash when it is resized in the same frame.
        Column {
            id: modelRows
            Layout.fillWidth: true
            spacing: 6
            // One row a place, each reading its map: a choice changes the rows' contents, and
            // rows made again would drop the keyboard focus of the one just chosen.
            Repeater {
                model: page.wizard.modelRows.length
                ModelOptionRow {
                    required property int index
                    objectName: "setupModelRow"
                    width: modelRows.width
                    row: page.wizard.modelRows[index]
                    recommendedLabel: "Recommended for your computer"
                    onClicked: page.wizard.selectModel(row.id)
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                PlainLabel {
                    text: "Quantization Precision:"
                    font.pixelSize: Theme.subheadlineSize
                    font.weight: Font.DemiBold
                }
                Item { Layout.fillWidth: true }
                PlainLabel {
                    objectName: "quantizationSummary"
                    text: page.wizard.quantizationSummary
                    font.pixelSize: Theme.caption2Size
                    color: Theme.secondaryText
                }
            }
            SetupQuantizationPicker {
                Layout.fillWidth: true
                wizard: page.wizard
            }
        }

        SetupBanner {
            id: banner
            Layout.fillWidth: true
            wizard: page.wizard
        }
    }
}
