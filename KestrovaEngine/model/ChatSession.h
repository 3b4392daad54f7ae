// One conversation, with the documents attached to it.
#pragma once

#include <string>
#include <vector>

#include "KestrovaEngine/model/Values.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct ChatSession {
    std::string id;
    std::string title;
    std::vector<std::string> documentIds;
    std::string modelIdentifier;
    bool isLocalModeOnly = true;
    std::string matterId;
    Date createdAt;
    Date updatedAt;

    ChatSession() = default;
    // Applies the Matter rule to matterId (a blank id becomes "general").
    ChatSession(std::string id, std::string title, std::vector<std::string> documentIds,
                std::string modelIdentifier, bool isLocalModeOnly, std::string matterId,
                Date createdAt, Date updatedAt);

    bool operator==(const ChatSession&) const = default;
    json::Value toJson() const;
    static ChatSession fromJson(const json::Value& value);
};

} // namespace kestrova
