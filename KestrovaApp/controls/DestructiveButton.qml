import QtQuick

// A button that deletes something for good: a prominent button in red.
ProminentButton {
    tint: Theme.red
}
