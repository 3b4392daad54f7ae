import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// Step 2: a sample answer whose two citation chips switch the sample document beside it.
Column {
    id: step

    required property OnboardingController flow
    readonly property bool clause: flow.demoCitationIndex === 1

    spacing: 14

    OnboardingStepHeader {
        serifFamily: step.flow.serifFamily
        eyebrow: "VERIFIABLE ANSWERS"
        title: "Every claim links to the exact clause."
        subtitle: "Never trust an unverified summary. Click any inline citation chip—even on scanned image PDFs via Tesseract OCR—to jump straight to the highlighted passage."
    }

    OnboardingEqualRow {
        width: parent.width
        spacing: 12

        Rectangle {
            objectName: "answerPanel"
            implicitHeight: answer.height + 28
            radius: 10
            color: Theme.controlBackground
            border.width: 1
            border.color: OnboardingPalette.faded(Theme.primaryText, 0.1)

            Column {
                id: answer
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10

                Item {
                    width: parent.width
                    height: answerLabel.height
                    PlainLabel {
                        id: answerLabel
                        text: "VANTOREL ANSWER"
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        font.family: "monospace"
                        color: Theme.secondaryText
                    }
                    PlainLabel {
                        anchors.right: parent.right
                        anchors.baseline: answerLabel.baseline
                        text: "TRY CLICKING [1] OR [2]"
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        font.family: "monospace"
                        color: OnboardingPalette.crimson
                    }
                }
                PlainLabel {
                    width: parent.width
                    text: "General liability is capped at $2.5M, but IP indemnification is carved out."
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: 6
                    OnboardingDemoCite {
                        objectName: "demoCite1"
                        number: 1
                        label: "[1] Section 8.2"
                        flow: step.flow
                    }
                    OnboardingDemoCite {
                        objectName: "demoCite2"
                        number: 2
                        label: "[2] Footnote 4"
                        flow: step.flow
                    }
                }
                PlainLabel {
                    width: parent.width
                    text: "Footnote 4 also excludes fraud and willful misconduct from the cap."
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle {
            objectName: "documentPanel"
            implicitHeight: sample.height + 28
            radius: 10
            color: Theme.textBackground
            border.width: 1
            border.color: OnboardingPalette.faded(Theme.primaryText, 0.12)

            Column {
                id: sample
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 8

                Item {
                    width: parent.width
                    height: Math.max(fileLabel.height, badge.height)
                    PlainLabel {
                        id: fileLabel
                        objectName: "sampleFileLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - badge.width - 8
                        elide: Text.ElideRight
                        text: step.clause ? "MSA_Scan.pdf (Tesseract OCR)" : "Side_Letter.docx"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        font.family: "monospace"
                        color: Theme.secondaryText
                    }
                    Rectangle {
                        id: badge
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 16
                        height: badgeText.implicitHeight + 4
                        radius: height / 2
                        color: OnboardingPalette.brass
                        PlainLabel {
                            id: badgeText
                            objectName: "sampleLocationBadge"
                            anchors.centerIn: parent
                            text: step.clause ? "p. 14" : "§ Footnote 4"
                            font.pixelSize: 10
                            font.bold: true
                            font.family: "monospace"
                            color: "white"
                        }
                    }
                }
                PlainLabel {
                    width: parent.width
                    text: step.clause ? "8.1 Neither party is liable for indirect damages."
                                      : "[Footnote 3] Capitalized terms follow the Master Agreement."
                    font.family: step.flow.serifFamily
                    font.pixelSize: 12
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    width: parent.width
                    height: passage.implicitHeight + 16
                    radius: 4
                    color: OnboardingPalette.highlight
                    clip: true
                    Rectangle {
                        width: 3
                        height: parent.height
                        color: OnboardingPalette.brass
                    }
                    PlainLabel {
                        id: passage
                        objectName: "samplePassage"
                        x: 11
                        y: 8
                        width: parent.width - 19
                        text: step.clause
                              ? "8.2 Aggregate liability shall not exceed $2,500,000; provided the cap shall not apply to IP indemnification under § 7."
                              : "[Footnote 4] Notwithstanding Section 8.2, nothing herein caps liability for Seller’s fraud or willful misconduct."
                        font.family: step.flow.serifFamily
                        font.pixelSize: 12
                        color: "black"
                        wrapMode: Text.Wrap
                    }
                }
                PlainLabel {
                    width: parent.width
                    text: step.clause ? "8.3 Covenants survive closing for 36 months."
                                      : "[Endnote 1] Signed in counterparts by counsel."
                    font.family: step.flow.serifFamily
                    font.pixelSize: 12
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
