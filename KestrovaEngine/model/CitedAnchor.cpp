/*
 * Converts a numbered source to and from JSON, singly and as a list, and hashes it. The nested
 * anchor is handed to SemanticAnchor, which has a keyed form of its own. The list functions are
 * what ChatMessage uses for its citations, and they keep the order of the elements.
 */
#include "KestrovaEngine/model/CitedAnchor.h"

#include "KestrovaEngine/platform/Hashing.h"

namespace kestrova {

json::Value CitedAnchor::toJson() const {
    json::Value o = json::Value::object();
    o["sourceIndex"] = sourceIndex;
    o["documentId"] = documentId;
    o["documentTitle"] = documentTitle;
    o["anchor"] = anchor.toJson();
    o["snippet"] = snippet;
    return o;
}

CitedAnchor CitedAnchor::fromJson(const json::Value& v) {
    json::requireObject(v, "CitedAnchor");
    CitedAnchor c;
    c.sourceIndex = json::requireInt64(v, "sourceIndex");
    c.documentId = json::requireString(v, "documentId");
    c.documentTitle = json::requireString(v, "documentTitle");
    c.anchor = SemanticAnchor::fromJson(json::requireMember(v, "anchor"));
    c.snippet = json::requireString(v, "snippet");
    return c;
}

std::vector<CitedAnchor> CitedAnchor::listFromJson(const json::Value& value) {
    // ChatMessage passes a value it has already required to be an array, but the function is
    // public and takes any JSON value, so it checks for itself.
    if (!value.is_array()) {
        throw json::JsonError(json::JsonError::Kind::typeMismatch, "Expected an array of citations.");
    }
    std::vector<CitedAnchor> list;
    list.reserve(value.size());
    for (const json::Value& element : value) {
        // An exception from one element leaves the loop, and the citations read so far are
        // discarded with the local list.
        list.push_back(fromJson(element));
    }
    return list;
}

json::Value CitedAnchor::listToJson(const std::vector<CitedAnchor>& citations) {
    // Starting from an explicit array makes an empty list come out as [], which
    // ChatMessage::fromJson needs because it requires the array.
    json::Value array = json::Value::array();
    for (const CitedAnchor& c : citations) {
        array.push_back(c.toJson());
    }
    return array;
}

} // namespace kestrova

// Mixes in the same five fields that the defaulted == compares, so equal citations hash alike. A
// new field that takes part in == may be added here too, but one left out of == must not be.
std::size_t std::hash<kestrova::CitedAnchor>::operator()(const kestrova::CitedAnchor& c) const noexcept {
    kestrova::Hasher h;
    h.combine(c.sourceIndex);
    h.combine(c.documentId);
    h.combine(c.documentTitle);
    h.combine(c.anchor);
    h.combine(c.snippet);
    return h.finalize();
}
