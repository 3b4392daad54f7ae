import QtQuick

Rectangle {
    implicitHeight: 1
    implicitWidth: 1
    color: Theme.divider
}
