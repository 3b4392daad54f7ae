// The conversions between the engine's UTF-8 strings, string lists and dates and Qt's. The
// records QML reads are typed values (RecordValues.h).
#pragma once

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Matter.h"
#include "KestrovaEngine/model/SemanticAnchor.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vantorel {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string ss(const QString& text) {
    return text.toStdString();
}
QStringList toStringList(const std::vector<std::string>& texts);
std::vector<std::string> toStdStrings(const QStringList& texts);
QDateTime toDateTime(kestrova::Date date);

} // namespace vantorel
