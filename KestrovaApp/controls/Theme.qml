pragma Singleton
import QtQuick

// The window's colours and type sizes, one place for every view of the main window.
QtObject {
    readonly property color accent: "#2b6fd6"
    readonly property color windowBackground: "#ececec"
    readonly property color controlBackground: "#f7f7f7"
    readonly property color textBackground: "#ffffff"
    readonly property color primaryText: "#1d1d1f"
    readonly property color secondaryText: "#6e6e73"
    readonly property color divider: "#d2d2d7"
    readonly property color red: "#d93b30"
    readonly property color orange: "#e67e00"
    readonly property color blue: "#1f6fe0"
    readonly property color teal: "#1a9ba4"
    readonly property color purple: "#8a3fc4"
    readonly property color green: "#2f9e44"

    readonly property int bodySize: 13
    readonly property int headlineSize: 13
    readonly property int subheadlineSize: 12
    readonly property int captionSize: 11
    readonly property int caption2Size: 10
}
