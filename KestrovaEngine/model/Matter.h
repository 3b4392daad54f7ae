// A workspace that owns documents and chat sessions. The built-in Matter "general" always exists.
#pragma once

#include <string>
#include <string_view>

#include "KestrovaEngine/model/Values.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct Matter {
    static constexpr std::string_view defaultId = "general";
    static constexpr std::string_view defaultName = "General Workspace";
    // The built-in Matter with both dates at the 1970 start; a fresh value on every call.
    static Matter defaultMatter() { return Matter(std::string(defaultId), std::string(defaultName), {}, {}); }

    std::string id;
    std::string name;
    Date createdAt;
    Date updatedAt;

    Matter() = default;
    Matter(std::string id, std::string name, Date createdAt, Date updatedAt)
        : id(std::move(id)), name(std::move(name)), createdAt(createdAt), updatedAt(updatedAt) {}

    bool operator==(const Matter&) const = default;
    json::Value toJson() const;
    static Matter fromJson(const json::Value& value);
};

// The Matter rule of documents and sessions: an empty or blank id becomes "general"; any
// other id is kept exactly as given, untrimmed.
std::string matterIdOrDefault(std::string matterId);

} // namespace kestrova

template <> struct std::hash<kestrova::Matter> {
    std::size_t operator()(const kestrova::Matter& m) const noexcept;
};
