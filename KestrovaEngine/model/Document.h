// The record of one imported file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KestrovaEngine/model/Values.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct Document {
    std::string id;
    std::string title;
    std::string filePath;
    std::string fileType;                  // lower-cased file-name extension
    std::optional<Bytes> securityBookmark; // absent when none could be made
    std::int64_t fileSizeBytes = 0;
    std::string contentHash;               // SHA-256, 64 lower-case hexadecimal characters
    std::int64_t totalPagesOrSections = 0;
    std::string matterId;
    Date createdAt;
    Date updatedAt;

    Document() = default;
    // Applies the Matter rule to matterId (a blank id becomes "general").
    Document(std::string id, std::string title, std::string filePath, std::string fileType,
             std::optional<Bytes> securityBookmark, std::int64_t fileSizeBytes,
             std::string contentHash, std::int64_t totalPagesOrSections, std::string matterId,
             Date createdAt, Date updatedAt);

    bool operator==(const Document&) const = default;
    json::Value toJson() const;
    static Document fromJson(const json::Value& value);
};

} // namespace kestrova
