import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Onboarding

// The sheet's footer: "← Back" from step 2 on, the consent hint on the cloud setup step, and
// the primary button.
Rectangle {
    id: footer

    required property OnboardingController flow

    implicitHeight: row.implicitHeight + 28
    color: OnboardingPalette.faded(Theme.controlBackground, 0.6)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 10

        Button {
            Accessible.name: text
            objectName: "backButton"
            visible: footer.flow.showsBackButton
            enabled: !footer.flow.isBackDisabled
            text: "← Back"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: footer.flow.goBack()
        }
        Item { Layout.fillWidth: true }
        PlainLabel {
            objectName: "consentHint"
            visible: footer.flow.showsConsentHint
            text: "Check exposure acknowledgment to continue"
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryText
        }
        ProminentButton {
            objectName: "primaryButton"
            tint: OnboardingPalette.crimson
            font.pixelSize: Theme.bodySize
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            text: footer.flow.primaryButtonLabel
            enabled: !footer.flow.isNextDisabled
            onClicked: footer.flow.advanceOrFinish()
        }
    }
}
