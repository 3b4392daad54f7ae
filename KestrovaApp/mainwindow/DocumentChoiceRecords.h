// The rows of a window's document choice as QML reads them: a document of the Matter in the
// selection lists, and a document the chat reads as a chip of the bar.
#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class DocumentPickRecord {
    Q_GADGET
    QML_VALUE_TYPE(documentPickRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString fileType MEMBER fileType)
    Q_PROPERTY(QString iconName MEMBER iconName)
    // "PDF • 3 pages".
    Q_PROPERTY(QString detail MEMBER detail)
    // Attached to the window's session.
    Q_PROPERTY(bool isSelected MEMBER isSelected)
public:
    QString id;
    QString title;
    QString fileType;
    QString iconName;
    QString detail;
    bool isSelected = false;
    bool operator==(const DocumentPickRecord&) const = default;
};

class AttachedDocumentRecord {
    Q_GADGET
    QML_VALUE_TYPE(attachedDocumentRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString iconName MEMBER iconName)
    // "Remove <title> from this chat".
    Q_PROPERTY(QString removeHelp MEMBER removeHelp)
public:
    QString id;
    QString title;
    QString iconName;
    QString removeHelp;
    bool operator==(const AttachedDocumentRecord&) const = default;
};

} // namespace vantorel
