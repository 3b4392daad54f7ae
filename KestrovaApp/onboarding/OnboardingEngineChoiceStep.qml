import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// Step 4: the local or the cloud engine, and what the current choice means for the data.
Column {
    id: step

    required property OnboardingController flow
    readonly property bool cloud: flow.engineChoice === OnboardingController.Cloud

    spacing: 14

    OnboardingStepHeader {
        serifFamily: step.flow.serifFamily
        eyebrow: "INFERENCE ENGINE"
        title: "Choose how Vantorel runs AI."
        subtitle: "Download a free local model to keep 100% of your data on this Linux computer, or connect an external Cloud API key if you accept outbound data exposure."
    }

    OnboardingEqualRow {
        width: parent.width
        spacing: 12

        OnboardingEngineCard {
            objectName: "localEngineCard"
            selected: !step.cloud
            accent: OnboardingPalette.forest
            badge: "RECOMMENDED · 0 B EGRESS"
            title: "On-Device Local Model"
            description: "Downloads an open model once and runs 100% offline on this machine’s own CPU and memory via Ollama. Zero documents, prompts, or metadata ever leave your Linux computer."
            onClicked: step.flow.chooseEngine(OnboardingController.Local)
        }
        OnboardingEngineCard {
            objectName: "cloudEngineCard"
            selected: step.cloud
            accent: OnboardingPalette.crimson
            badge: "⚠️ EXTERNAL DATA EXPOSURE"
            title: "Cloud API (OpenAI / Claude)"
            description: "Uses your own API key without a large local download. Relevant excerpts from your local documents will be sent to the cloud provider."
            onClicked: step.flow.chooseEngine(OnboardingController.Cloud)
        }
    }

    OnboardingCallout {
        objectName: "engineChoiceBanner"
        flow: step.flow
        icon: step.cloud ? "exclamationmark.triangle.fill" : "checkmark.shield.fill"
        tint: step.cloud ? Theme.red : OnboardingPalette.forest
        title: step.cloud ? "Local Data Exposure Warning:" : "Strict Local Mode stays ON."
        message: step.cloud
                 ? "Using OpenAI, Anthropic, or Gemini turns off Strict Local Mode and transmits retrieved passages from your local files to that provider’s servers over HTTPS. Do not use Cloud APIs on matters barred from third-party cloud processing unless covered by a Zero-Data-Retention / BAA agreement."
                 : "Only a one-time SHA-256-verified model download occurs on the next step; all document indexing and Q&A remain strictly offline."
    }
}
