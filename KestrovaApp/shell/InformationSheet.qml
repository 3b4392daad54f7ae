import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State

// The information sheet: updates, privacy policy and terms of use, one tab at a time. It is
// shown while AppState.activeCommercialSheet names a tab and opens on that tab; a tab asked for
// while it is open is selected. "Done" or Escape closes it by clearing the property.
SheetFrame {
    id: sheet
    objectName: "informationSheet"

    readonly property int requestedTab: AppState.activeCommercialSheet
    // The tab shown; the tab buttons change only this.
    property int selectedTab: SheetTab.Updates
    readonly property var tabs: [
        { tab: SheetTab.Updates, name: "updates", title: "Updates" },
        { tab: SheetTab.Privacy, name: "privacy", title: "Privacy Policy" },
        { tab: SheetTab.Terms, name: "terms", title: "Terms of Use" }
    ]

    function follow() {
        if (requestedTab !== SheetTab.None) {
            selectedTab = requestedTab
            open()
        } else {
            close()
        }
    }
    onRequestedTabChanged: follow()
    Component.onCompleted: follow()
    onClosed: AppState.activeCommercialSheet = SheetTab.None

    width: 600
    height: 470
    padding: 18
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Row {
                objectName: "tabPicker"
                ButtonGroup { id: tabGroup }
                Repeater {
                    model: sheet.tabs
                    Button {
                        required property var modelData
                        objectName: "tab " + modelData.name
                        checkable: true
                        checked: sheet.selectedTab === modelData.tab
                        ButtonGroup.group: tabGroup
                        text: modelData.title
                        font.pixelSize: Theme.captionSize
                        onClicked: sheet.selectedTab = modelData.tab
                    }
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            ProminentButton {
                objectName: "doneButton"
                text: "Done"
                font.pixelSize: Theme.captionSize
                onClicked: AppState.activeCommercialSheet = SheetTab.None
            }
        }

        Divider { Layout.fillWidth: true }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: [SheetTab.Updates, SheetTab.Privacy, SheetTab.Terms].indexOf(sheet.selectedTab)

            ScrollView {
                id: updatesScroll
                objectName: "updatesTab"
                contentWidth: availableWidth
                clip: true
                ScrollBar.vertical.policy: ScrollBar.AsNeeded
                InformationSheetUpdatesTab {
                    width: updatesScroll.availableWidth
                    onExportRequested: saveDialog.begin()
                }
            }
            InformationSheetLegalText {
                objectName: "privacyTab"
                tab: SheetTab.Privacy
            }
            InformationSheetLegalText {
                objectName: "termsTab"
                tab: SheetTab.Terms
            }
        }
    }

    DiagnosticsSaveDialog {
        id: saveDialog
        objectName: "sheetSaveDialog"
    }
}
