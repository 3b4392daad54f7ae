// One indexed passage of a document, with its anchor and (once embedded) its vector.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/model/SemanticAnchor.h"
#include "KestrovaEngine/model/Values.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct DocumentChunk {
    std::string id; // document id + "_chunk_" + chunkIndex
    std::string documentId;
    std::int64_t chunkIndex = 0;
    std::string textContent;
    std::int64_t tokenCount = 0;
    SemanticAnchor anchor = SemanticAnchor::page(1);
    std::optional<std::vector<float>> embedding; // absent until embedded
    std::string embeddingModel;                  // empty until embedded
    Date createdAt;

    DocumentChunk() = default;
    DocumentChunk(std::string id, std::string documentId, std::int64_t chunkIndex,
                  std::string textContent, std::int64_t tokenCount, SemanticAnchor anchor,
                  std::optional<std::vector<float>> embedding, std::string embeddingModel,
                  Date createdAt)
        : id(std::move(id)), documentId(std::move(documentId)), chunkIndex(chunkIndex),
          textContent(std::move(textContent)), tokenCount(tokenCount), anchor(std::move(anchor)),
          embedding(std::move(embedding)), embeddingModel(std::move(embeddingModel)),
          createdAt(createdAt) {}

    // Floats compare numerically: a NaN element never equals anything, 0 equals -0.
    bool operator==(const DocumentChunk&) const = default;
    json::Value toJson() const; // throws json::JsonError for a non-finite vector element
    static DocumentChunk fromJson(const json::Value& value);
};

} // namespace kestrova
