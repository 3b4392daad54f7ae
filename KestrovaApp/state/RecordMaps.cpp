/*
 * Builds the QVariantMap form of a message, its citations and their anchors, along with the
 * string, list and date conversions this needs. The overloads nest: a message converts its
 * citation list, each citation converts its anchor, and the result is one self-contained tree of
 * Qt values. Keys are plain strings that QML looks up by name, so renaming one here breaks its
 * readers without a compile error.
 */
#include "KestrovaApp/state/RecordMaps.h"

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
    // Dates before 1970 are negative and round the same way: -1.5 s gives -1500 ms.
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround(date.secondsSince1970 * 1000.0)), Qt::UTC);
}

QVariantMap toVariant(const kestrova::ChatMessage& message) {
    // The role goes out as its raw text here, not as a number; qs takes a std::string, so the raw
    // value is copied into one first.
    return {{"id", qs(message.id)},
            {"sessionId", qs(message.sessionId)},
            {"role", qs(std::string(kestrova::ChatMessage::rawValue(message.role)))},
            {"content", qs(message.content)},
            {"thinkingContent", message.thinkingContent ? qs(*message.thinkingContent) : QString()},
            {"hasThinking", message.thinkingContent.has_value()},
            {"citations", toVariantList(message.citations)},
            {"createdAt", toDateTime(message.createdAt)}};
}

QVariantMap toVariant(const kestrova::SemanticAnchor& anchor) {
    // badgeTitle is set for every anchor; the other keys depend on the case, so a reader should
    // check `kind` before using them.
    QVariantMap map{{"badgeTitle", qs(anchor.badgeTitle())}};
    if (const auto* page = anchor.asPage()) {
        map.insert("kind", "page");
        map.insert("pageNumber", static_cast<qlonglong>(page->pageNumber));
        // A page without a box gets no boundingBox key at all, which QML reads as undefined.
        if (page->boundingBox) {
            map.insert("boundingBox", QVariantMap{{"x", page->boundingBox->x},
                                                  {"y", page->boundingBox->y},
                                                  {"width", page->boundingBox->width},
                                                  {"height", page->boundingBox->height}});
        }
    } else if (const auto* heading = anchor.asHeading()) {
        map.insert("kind", "heading");
        map.insert("title", qs(heading->title));
    } else if (const auto* row = anchor.asSheetRow()) {
        map.insert("kind", "sheetRow");
        map.insert("sheetName", qs(row->sheetName));
        map.insert("rowRange", qs(row->rowRange));
    }
    return map;
}

QVariantMap toVariant(const kestrova::CitedAnchor& citation) {
    // The badge title appears both here and inside the nested anchor map, so a reader of the
    // citation need not open the anchor.
    return {{"sourceIndex", static_cast<qlonglong>(citation.sourceIndex)},
            {"documentId", qs(citation.documentId)},
            {"documentTitle", qs(citation.documentTitle)},
            {"anchor", toVariant(citation.anchor)},
            {"badgeTitle", qs(citation.anchor.badgeTitle())},
            {"snippet", qs(citation.snippet)}};
}

QVariantList toVariantList(const std::vector<kestrova::CitedAnchor>& citations) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(citations.size()));
    for (const auto& citation : citations) {
        list.append(toVariant(citation));
    }
    return list;
}

} // namespace vantorel
