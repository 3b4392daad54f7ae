// One numbered source behind an answer: the passage given to the model as [SOURCE n].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KestrovaEngine/model/SemanticAnchor.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct CitedAnchor {
    std::int64_t sourceIndex = 0; // counted from 1
    std::string documentId;
    std::string documentTitle;
    SemanticAnchor anchor = SemanticAnchor::page(1);
    std::string snippet; // the passage's first 200 characters

    CitedAnchor() = default;
    CitedAnchor(std::int64_t sourceIndex, std::string documentId, std::string documentTitle,
                SemanticAnchor anchor, std::string snippet)
        : sourceIndex(sourceIndex), documentId(std::move(documentId)),
          documentTitle(std::move(documentTitle)), anchor(std::move(anchor)),
          snippet(std::move(snippet)) {}

    bool operator==(const CitedAnchor&) const = default;
    json::Value toJson() const;
    static CitedAnchor fromJson(const json::Value& value);
    // A JSON array of citations; fails as a whole when one element fails.
    static std::vector<CitedAnchor> listFromJson(const json::Value& value);
    static json::Value listToJson(const std::vector<CitedAnchor>& citations);
};

} // namespace kestrova

template <> struct std::hash<kestrova::CitedAnchor> {
    std::size_t operator()(const kestrova::CitedAnchor& c) const noexcept;
};
