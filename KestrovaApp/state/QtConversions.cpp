/*
 * Copies string lists element by element between std::string and QString, keeping order and
 * length, and turns engine dates into UTC QDateTime values.
 */
#include "KestrovaApp/state/QtConversions.h"

#include <cmath>

namespace vantorel {

QStringList toStringList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& text : texts) {
        list.append(qs(text));
    }
    return list;
}

std::vector<std::string> toStdStrings(const QStringList& texts) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(texts.size()));
    for (const auto& text : texts) {
        list.push_back(ss(text));
    }
    return list;
}

QDateTime toDateTime(kestrova::Date date) {
    // Rounds to the nearest millisecond instead of truncating: 0.0006 s becomes 0.6 and is stored
    // as 1 ms, not 0.
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround(date.secondsSince1970 * 1000.0)), Qt::UTC);
}

} // namespace vantorel
