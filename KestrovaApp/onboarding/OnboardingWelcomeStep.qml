import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// Step 1: the emblem, the welcome title and the three promises of the product, centred.
Column {
    id: step

    required property OnboardingController flow

    spacing: 16

    Item {
        objectName: "welcomeEmblem"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 116
        height: 116

        // Brass at the centre through faint crimson to clear, from 8 to 62 points out.
        Canvas {
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                const g = ctx.createRadialGradient(58, 58, 8, 58, 58, 62)
                g.addColorStop(0, OnboardingPalette.faded(OnboardingPalette.brass, 0.18))
                g.addColorStop(0.5, OnboardingPalette.faded(OnboardingPalette.crimson, 0.05))
                g.addColorStop(1, "transparent")
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.arc(58, 58, 58, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
        Image {
            objectName: "welcomeIcon"
            anchors.centerIn: parent
            width: 84
            height: 84
            source: "qrc:/Vantorel/icons/vantorel.svg"
            sourceSize.width: 168
            sourceSize.height: 168
            smooth: true
            mipmap: true
            cache: false
        }
    }

    Column {
        width: parent.width
        spacing: 8

        PlainLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "BY TORVIK INC. · PRIVATE LINUX EDITION"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.family: "monospace"
            font.letterSpacing: 0.8
            color: OnboardingPalette.crimson
        }
        // "Welcome to " and the italic product name; it wraps between the two when narrow.
        Flow {
            objectName: "welcomeTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, welcome.implicitWidth + product.implicitWidth)
            PlainLabel {
                id: welcome
                text: "Welcome to "
                font.family: step.flow.serifFamily
                font.pixelSize: 36
            }
            PlainLabel {
                id: product
                text: "Vantorel."
                font.family: step.flow.serifFamily
                font.italic: true
                font.pixelSize: 36
                color: OnboardingPalette.crimson
            }
        }
        PlainLabel {
            objectName: "welcomeSubtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 470)
            horizontalAlignment: Text.AlignHCenter
            text: "Your quiet, private workspace for reading, searching, and citing complex documents—built so sensitive client records never have to leave your Linux computer."
            font.pixelSize: 14
            lineHeightMode: Text.FixedHeight
            lineHeight: 21
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }

    OnboardingEqualRow {
        width: parent.width
        topPadding: 6
        spacing: 10

        OnboardingPillar {
            num: "01 · STRICT LOCAL"
            title: "Stays on this Linux computer"
            body: "Zero accounts, zero telemetry, and 0 bytes uploaded by default."
        }
        OnboardingPillar {
            num: "02 · VERIFIABLE"
            title: "Cited to the clause"
            body: "Every claim links to the exact PDF page, OCR scan, or footnote."
        }
        OnboardingPillar {
            num: "03 · ISOLATED"
            title: "Walled by Matter"
            body: "Separate cases and clients stay walled off in SQLite."
        }
    }
}
