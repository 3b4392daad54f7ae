import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Onboarding

// The sheet's header: "STEP n OF 6", "Skip for now" on steps 1 to 5, and the progress bar.
Rectangle {
    id: header

    required property OnboardingController flow

    implicitHeight: column.implicitHeight + 18 + 14
    color: OnboardingPalette.faded(Theme.controlBackground, 0.6)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 18
        anchors.bottomMargin: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            // As tall on the last step, where the skip button is gone.
            Layout.minimumHeight: skip.implicitHeight
            PlainLabel {
                objectName: "stepCounter"
                text: header.flow.stepCounterText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.family: "monospace"
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }
            Button {
                Accessible.name: text
                id: skip
                objectName: "skipButton"
                visible: header.flow.showsSkipButton
                flat: true
                text: "Skip for now"
                font.pixelSize: Theme.captionSize
                palette.buttonText: Theme.secondaryText
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: header.flow.skip()
            }
        }

        Item {
            id: track
            objectName: "progressTrack"
            Layout.fillWidth: true
            implicitHeight: 5

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: OnboardingPalette.faded(Theme.primaryText, 0.1)
            }
            Rectangle {
                objectName: "progressFill"
                height: parent.height
                radius: height / 2
                width: Math.max(24, track.width * header.flow.progressFraction)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: OnboardingPalette.crimson }
                    GradientStop { position: 1; color: OnboardingPalette.brass }
                }
                Behavior on width {
                    NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
                }
            }
        }
    }
}
