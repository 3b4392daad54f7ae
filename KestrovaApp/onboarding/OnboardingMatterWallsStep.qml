import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// Step 3: two sample Matters with a wall between them, and the Strict Local Mode notice.
Column {
    id: step

    required property OnboardingController flow

    spacing: 14

    OnboardingStepHeader {
        serifFamily: step.flow.serifFamily
        eyebrow: "CONFLICT WALLS BY ARCHITECTURE"
        title: "Client A never bleeds into Client B."
        subtitle: "Vantorel organizes your work into isolated Matters. Search indexes, vectors, and chat history are walled off at the SQLite layer so separate matters never mix."
    }

    // Two boxes sharing what the wall leaves, all centred on one line.
    Item {
        id: walls
        width: parent.width
        height: Math.max(first.implicitHeight, second.implicitHeight, wall.height)
        readonly property real boxWidth: (width - wall.width - 24) / 2

        OnboardingMatterBox {
            id: first
            anchors.verticalCenter: parent.verticalCenter
            width: walls.boxWidth
            title: "Matter: Halvorsen v. Brightline Logistics"
            files: ["Executed_MSA_Scan.pdf", "Depo_Transcript_Vol1.pdf", "Damages_Schedule.xlsx"]
        }
        Column {
            id: wall
            anchors.centerIn: parent
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 2
                height: 26
                color: OnboardingPalette.faded(OnboardingPalette.crimson, 0.45)
            }
            PlainLabel {
                horizontalAlignment: Text.AlignHCenter
                text: "SQLITE\nWALL"
                font.pixelSize: 10
                font.bold: true
                font.family: "monospace"
                color: OnboardingPalette.crimson
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 2
                height: 26
                color: OnboardingPalette.faded(OnboardingPalette.crimson, 0.45)
            }
        }
        OnboardingMatterBox {
            id: second
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: walls.boxWidth
            title: "Matter: Estate of Margaret Okafor"
            files: ["Trust_Amendment_2025.docx", "Valuation_Ledger.csv", "Counsel_Notes.md"]
        }
    }

    OnboardingCallout {
        flow: step.flow
        icon: "lock.shield.fill"
        tint: OnboardingPalette.forest
        title: "Strict Local Mode is ON by default."
        message: "External network sockets are blocked in code before any request is constructed—safe for privileged discovery on flights or offline computers."
    }
}
