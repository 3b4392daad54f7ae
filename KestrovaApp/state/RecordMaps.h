// The engine's records QML still reads as maps (a message, a citation, an anchor), with the
// records' field names, and the text conversions between the engine's UTF-8 strings and Qt's
// strings. Matters, documents and sessions are typed values (RecordValues.h).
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
#include <QVariantList>
#include <QVariantMap>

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

QVariantMap toVariant(const kestrova::ChatMessage& message);
// kind ("page", "heading", "sheetRow"), badgeTitle, and the case's fields.
QVariantMap toVariant(const kestrova::SemanticAnchor& anchor);
QVariantMap toVariant(const kestrova::CitedAnchor& citation);
QVariantList toVariantList(const std::vector<kestrova::CitedAnchor>& citations);

} // namespace vantorel
