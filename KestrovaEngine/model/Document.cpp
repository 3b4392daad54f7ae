/*
 * Converts the record of an imported file to and from a JSON object and builds it from its parts.
 * Text, sizes and dates map directly to members, while the bookmark is raw bytes and travels as
 * base64 text. The bookmark is also the one member that may be missing; the others are read with
 * the require functions. The constructor passes matterId through matterIdOrDefault, so new records
 * and decoded ones follow different paths.
 */
#include "KestrovaEngine/model/Document.h"

#include "KestrovaEngine/model/Matter.h"

namespace kestrova {

// The strings and the bookmark are taken by value and moved into place, so a caller that passes
// temporaries pays for no copy of them here.
Document::Document(std::string id, std::string title, std::string filePath, std::string fileType,
                   std::optional<Bytes> securityBookmark, std::int64_t fileSizeBytes,
                   std::string contentHash, std::int64_t totalPagesOrSections,
                   std::string matterId, Date createdAt, Date updatedAt)
    : id(std::move(id)), title(std::move(title)), filePath(std::move(filePath)),
      fileType(std::move(fileType)), securityBookmark(std::move(securityBookmark)),
      fileSizeBytes(fileSizeBytes), contentHash(std::move(contentHash)),
      totalPagesOrSections(totalPagesOrSections), matterId(matterIdOrDefault(std::move(matterId))),
      createdAt(createdAt), updatedAt(updatedAt) {}

json::Value Document::toJson() const {
    json::Value o = json::Value::object();
    o["id"] = id;
    o["title"] = title;
    o["filePath"] = filePath;
    o["fileType"] = fileType;
    // JSON has no byte type, hence the base64 text. An absent bookmark writes no key, which the
    // decoder reads back as absent, whereas an empty but present one still gets its key.
    if (securityBookmark) {
        o["securityBookmark"] = json::base64Encode(*securityBookmark);
    }
    o["fileSizeBytes"] = fileSizeBytes;
    o["contentHash"] = contentHash;
    o["totalPagesOrSections"] = totalPagesOrSections;
    o["matterId"] = matterId;
    o["createdAt"] = json::number(createdAt.secondsSince1970, "createdAt");
    o["updatedAt"] = json::number(updatedAt.secondsSince1970, "updatedAt");
    return o;
}

Document Document::fromJson(const json::Value& v) {
    json::requireObject(v, "Document");
    // Built empty and then filled, so that the stored values are taken over without the
    // constructor's rule.
    Document d;
    d.id = json::requireString(v, "id");
    d.title = json::requireString(v, "title");
    d.filePath = json::requireString(v, "filePath");
    d.fileType = json::requireString(v, "fileType");
    // The field name is passed along with the text to name the member being decoded.
    if (auto bookmark = json::optionalString(v, "securityBookmark")) {
        d.securityBookmark = json::base64Decode(*bookmark, "securityBookmark");
    }
    // Sizes are read as 64-bit integers: a file of 3 GiB has 3221225472 bytes, which a signed
    // 32-bit integer cannot hold.
    d.fileSizeBytes = json::requireInt64(v, "fileSizeBytes");
    d.contentHash = json::requireString(v, "contentHash");
    d.totalPagesOrSections = json::requireInt64(v, "totalPagesOrSections");
    d.matterId = json::requireString(v, "matterId"); // decoding applies no Matter rule
    d.createdAt = Date{json::requireDouble(v, "createdAt")};
    d.updatedAt = Date{json::requireDouble(v, "updatedAt")};
    return d;
}

} // namespace kestrova
