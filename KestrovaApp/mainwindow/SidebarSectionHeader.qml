import QtQuick
import Vantorel.Controls

// The caption over one section of the sidebar's list ("Chats (3)", "Matter Files (0)").
PlainLabel {
    topPadding: 10
    bottomPadding: 4
    leftPadding: 4
    font.pixelSize: Theme.captionSize
    font.weight: Font.DemiBold
    color: Theme.secondaryText
}
