// One message of a conversation; an assistant message grows while its answer streams.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/model/Values.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct ChatMessage {
    enum class Role { user, assistant, system };
    static std::string_view rawValue(Role role);
    // The role whose raw value equals the text exactly; absent for any other text.
    static std::optional<Role> roleFromRawValue(std::string_view raw);

    std::string id;
    std::string sessionId;
    Role role = Role::user;
    std::string content;
    std::optional<std::string> thinkingContent; // absent when the model gave none
    std::vector<CitedAnchor> citations;
    Date createdAt;

    ChatMessage() = default;
    ChatMessage(std::string id, std::string sessionId, Role role, std::string content,
                std::optional<std::string> thinkingContent, std::vector<CitedAnchor> citations,
                Date createdAt)
        : id(std::move(id)), sessionId(std::move(sessionId)), role(role), content(std::move(content)),
          thinkingContent(std::move(thinkingContent)), citations(std::move(citations)),
          createdAt(createdAt) {}

    bool operator==(const ChatMessage&) const = default;
    json::Value toJson() const;
    static ChatMessage fromJson(const json::Value& value);
};

} // namespace kestrova

template <> struct std::hash<kestrova::ChatMessage::Role> {
    std::size_t operator()(kestrova::ChatMessage::Role r) const noexcept {
        return std::hash<std::string_view>{}(kestrova::ChatMessage::rawValue(r));
    }
};
