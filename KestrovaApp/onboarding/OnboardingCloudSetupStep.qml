import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.State
import Vantorel.Onboarding

// Step 5 with the cloud choice: provider, key and model id (stored by the application state as
// they change), the masking switch and the consent that unlocks "Continue →".
Column {
    id: step

    required property OnboardingController flow

    spacing: 12

    OnboardingStepHeader {
        serifFamily: step.flow.serifFamily
        eyebrow: "CLOUD API & EXPOSURE CONSENT"
        title: "Connect Cloud API Key."
        subtitle: "Your API key is stored locally in your system keyring—never on Torvik Inc. servers."
    }

    OnboardingCallout {
        flow: step.flow
        icon: "exclamationmark.triangle.fill"
        tint: Theme.red
        title: "Local Data Will Be Exposed to Provider:"
        message: "Every question you ask in Cloud mode sends your prompt and matching local document snippets to the API endpoint below."
    }

    Row {
        width: parent.width
        spacing: 12

        Column {
            width: 190
            spacing: 4
            PlainLabel {
                text: "Provider"
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
            }
            ComboBox {
                objectName: "providerPicker"
                Accessible.name: "Provider"
                width: parent.width
                model: step.flow.cloudProviders
                currentIndex: step.flow.cloudProviders.indexOf(AppState.cloud.provider)
                onActivated: index => step.flow.selectCloudProvider(step.flow.cloudProviders[index])
            }
        }
        Column {
            width: parent.width - 190 - parent.spacing
            spacing: 4
            PlainLabel {
                text: "API Key (stored in the system keyring)"
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
            }
            TextField {
                objectName: "apiKeyField"
                Accessible.name: "API Key (stored in the system keyring)"
                width: parent.width
                echoMode: TextInput.Password
                font.pixelSize: Theme.captionSize
                font.family: "monospace"
                placeholderText: step.flow.apiKeyPlaceholder
                text: AppState.cloud.apiKeyInput
                onTextEdited: AppState.cloud.apiKeyInput = text
            }
        }
    }

    Column {
        width: parent.width
        spacing: 4
        PlainLabel {
            text: "Model ID"
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
        }
        TextField {
            objectName: "modelIdField"
            Accessible.name: "Model ID"
            width: parent.width
            font.pixelSize: Theme.captionSize
            font.family: "monospace"
            placeholderText: "e.g. gpt-4o"
            text: AppState.cloud.modelId
            onTextEdited: step.flow.editCloudModelId(text)
        }
    }

    Divider { width: parent.width }

    CheckBox {
        Accessible.name: text
        id: masking
        objectName: "maskingCheckBox"
        width: parent.width
        checked: AppState.obfuscateCloudPII
        onToggled: AppState.obfuscateCloudPII = checked
        // The text places the style's box at the leading edge; the label below shows it.
        text: "Enable On-Device PII Redaction Shield (Recommended)"
        contentItem: Item {
            implicitHeight: maskingLabel.height
            Column {
                id: maskingLabel
                width: parent.width
                leftPadding: masking.indicator.implicitWidth + masking.spacing
                spacing: 2
                PlainLabel {
                    width: parent.width - parent.leftPadding
                    text: masking.text
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    width: parent.width - parent.leftPadding
                    text: "Locally masks names, emails, SSNs, phones, and account numbers into [PERSON_1] before upload, though surrounding document text is still transmitted."
                    font.pixelSize: Theme.caption2Size
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    CheckBox {
        Accessible.name: text
        id: consent
        objectName: "consentCheckBox"
        width: parent.width
        checked: step.flow.acknowledgeCloudExposure
        onToggled: step.flow.acknowledgeCloudExposure = checked
        text: "I understand local document excerpts will leave this Linux computer and be sent to my selected API provider when Strict Local Mode is off."
        contentItem: PlainLabel {
            leftPadding: consent.indicator.implicitWidth + consent.spacing
            text: consent.text
            font.pixelSize: Theme.captionSize
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
    }
}
