/*
 * Converts a conversation record to and from a JSON object and builds it from its parts. The two
 * ways of making a session differ: the full constructor replaces a blank matterId, while decoding
 * fills a default-made session field by field and keeps the id it finds. Dates travel as plain
 * seconds since 1970. A field added to the record needs a line in both toJson and fromJson to
 * survive a round trip.
 */
#include "KestrovaEngine/model/ChatSession.h"

#include "KestrovaEngine/model/Matter.h"

namespace kestrova {

// Since matterIdOrDefault runs in the initialiser list, a session built here never holds a blank
// matterId, not even briefly.
ChatSession::ChatSession(std::string id, std::string title, std::vector<std::string> documentIds,
                         std::string modelIdentifier, bool isLocalModeOnly, std::string matterId,
                         Date createdAt, Date updatedAt)
    : id(std::move(id)), title(std::move(title)), documentIds(std::move(documentIds)),
      modelIdentifier(std::move(modelIdentifier)), isLocalModeOnly(isLocalModeOnly),
      matterId(matterIdOrDefault(std::move(matterId))), createdAt(createdAt), updatedAt(updatedAt) {}

json::Value ChatSession::toJson() const {
    json::Value o = json::Value::object();
    o["id"] = id;
    o["title"] = title;
    o["documentIds"] = documentIds;
    o["modelIdentifier"] = modelIdentifier;
    o["isLocalModeOnly"] = isLocalModeOnly;
    o["matterId"] = matterId;
    // json::number throws for a value that is not finite, so a session with such a date yields no
    // JSON at all.
    o["createdAt"] = json::number(createdAt.secondsSince1970, "createdAt");
    o["updatedAt"] = json::number(updatedAt.secondsSince1970, "updatedAt");
    return o;
}

ChatSession ChatSession::fromJson(const json::Value& v) {
    json::requireObject(v, "ChatSession");
    // Going through the full constructor instead would change a stored blank matterId to
    // "general".
    ChatSession s;
    s.id = json::requireString(v, "id");
    s.title = json::requireString(v, "title");
    // Ids are appended in array order, and duplicates are kept.
    for (const json::Value& id : json::requireArray(v, "documentIds")) {
        s.documentIds.push_back(json::asString(id, "documentIds"));
    }
    s.modelIdentifier = json::requireString(v, "modelIdentifier");
    s.isLocalModeOnly = json::requireBool(v, "isLocalModeOnly");
    s.matterId = json::requireString(v, "matterId");
    s.createdAt = Date{json::requireDouble(v, "createdAt")};
    s.updatedAt = Date{json::requireDouble(v, "updatedAt")};
    return s;
}

} // namespace kestrova
