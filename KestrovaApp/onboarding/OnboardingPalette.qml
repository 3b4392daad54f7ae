pragma Singleton
import QtQuick

// The onboarding's own colours (sRGB, opaque) beside the window's Theme.
QtObject {
    readonly property color crimson: Qt.rgba(0.475, 0.098, 0.078, 1)
    readonly property color brass: Qt.rgba(0.608, 0.451, 0.184, 1)
    readonly property color forest: Qt.rgba(0.122, 0.42, 0.271, 1)
    // The pale yellow behind the cited passage of the sample document.
    readonly property color highlight: Qt.rgba(0.969, 0.89, 0.612, 1)

    function faded(base, opacity) {
        return Qt.rgba(base.r, base.g, base.b, opacity)
    }
}
