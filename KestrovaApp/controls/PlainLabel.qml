import QtQuick

// Text shown exactly as it stands: titles, file names, model output and peers' messages may
// hold markup, which must never be read as such.
Text {
    textFormat: Text.PlainText
    font.pixelSize: Theme.bodySize
    color: Theme.primaryText
}
