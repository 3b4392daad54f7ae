import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.Onboarding

// Step 6: the chosen mode and network posture, and the first Matter's name.
Column {
    id: step

    required property OnboardingController flow

    spacing: 14

    OnboardingStepHeader {
        serifFamily: step.flow.serifFamily
        eyebrow: "READY FOR CHAMBERS"
        title: "Open your first Matter."
        subtitle: "Name your first isolated Matter workspace to start reviewing files."
    }

    OnboardingEqualRow {
        width: parent.width
        spacing: 10
        OnboardingSummaryTile {
            objectName: "inferenceModeTile"
            label: "INFERENCE MODE"
            value: step.flow.inferenceModeText
            tint: Theme.primaryText
        }
        OnboardingSummaryTile {
            objectName: "networkPostureTile"
            label: "NETWORK POSTURE"
            value: step.flow.networkPostureText
            tint: step.flow.summaryIsCloud ? OnboardingPalette.crimson : OnboardingPalette.forest
        }
    }

    Column {
        width: parent.width
        spacing: 6
        PlainLabel {
            text: "First Matter Workspace Name"
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
        }
        TextField {
            objectName: "firstMatterNameField"
            Accessible.name: "First Matter Workspace Name"
            width: parent.width
            placeholderText: "e.g. Halvorsen v. Brightline Logistics — Discovery"
            text: step.flow.firstMatterName
            onTextEdited: step.flow.firstMatterName = text
        }
    }
}
