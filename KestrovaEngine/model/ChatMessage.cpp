/*
 * Converts a conversation message to and from a JSON object, and its role to and from a fixed
 * word. Both directions of the role go through rawValue, so each spelling stands in one place. The
 * citations are handed to CitedAnchor, which converts them as a list. The key names written by
 * toJson must stay the same as those read by fromJson, or stored messages stop loading.
 */
#include "KestrovaEngine/model/ChatMessage.h"

namespace kestrova {

std::string_view ChatMessage::rawValue(Role role) {
    switch (role) {
    case Role::user:
        return "user";
    case Role::assistant:
        return "assistant";
    case Role::system:
        return "system";
    }
    // Reached when the role holds a number outside the enumeration, since each named role returns
    // above.
    return "user";
}

std::optional<ChatMessage::Role> ChatMessage::roleFromRawValue(std::string_view raw) {
    // A new role must be added to this list as well as to rawValue; otherwise it would be written
    // but not read back.
    for (Role r : {Role::user, Role::assistant, Role::system}) {
        if (raw == rawValue(r)) {
            return r;
        }
    }
    return std::nullopt;
}

json::Value ChatMessage::toJson() const {
    json::Value o = json::Value::object();
    o["id"] = id;
    o["sessionId"] = sessionId;
    o["role"] = rawValue(role);
    o["content"] = content;
    // The key is left out when there is no thinking text, while a present but empty text is still
    // written.
    if (thinkingContent) {
        o["thinkingContent"] = *thinkingContent;
    }
    o["citations"] = CitedAnchor::listToJson(citations);
    o["createdAt"] = json::number(createdAt.secondsSince1970, "createdAt");
    return o;
}

ChatMessage ChatMessage::fromJson(const json::Value& v) {
    json::requireObject(v, "ChatMessage");
    ChatMessage m;
    m.id = json::requireString(v, "id");
    m.sessionId = json::requireString(v, "sessionId");
    auto role = roleFromRawValue(json::requireString(v, "role"));
    // An unknown role fails the whole message rather than falling back to the default, user.
    if (!role) {
        throw json::JsonError(json::JsonError::Kind::dataCorrupted,
                              "Cannot initialize Role from invalid String value.");
    }
    m.role = *role;
    m.content = json::requireString(v, "content");
    m.thinkingContent = json::optionalString(v, "thinkingContent");
    m.citations = CitedAnchor::listFromJson(json::requireArray(v, "citations"));
    m.createdAt = Date{json::requireDouble(v, "createdAt")};
    return m;
}

} // namespace kestrova
