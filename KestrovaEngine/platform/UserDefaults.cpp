#include "KestrovaEngine/platform/UserDefaults.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "KestrovaEngine/platform/AtomicFile.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova {
namespace {

constexpr const char* domainName = "UserDefaults";

// Each entry of the file is {"type": ..., "value": ...}; the type tag keeps the kinds apart
// where JSON alone would blur them (2 and 2.0, bytes and text).
json::Value encode(const UserDefaults::Value& value) {
    struct Visitor {
        json::Value operator()(bool v) const { return {{"type", "boolean"}, {"value", v}}; }
        json::Value operator()(std::int64_t v) const { return {{"type", "integer"}, {"value", v}}; }
        json::Value operator()(double v) const {
            return {{"type", "double"}, {"value", json::number(v, "value")}};
        }
        json::Value operator()(const std::string& v) const {
            return {{"type", "string"}, {"value", v}};
        }
        json::Value operator()(const Bytes& v) const {
            return {{"type", "data"}, {"value", json::base64Encode(v)}};
        }
    };
    return std::visit(Visitor{}, value);
}

std::optional<UserDefaults::Value> decode(const json::Value& entry) {
    try {
        std::string type = json::requireString(entry, "type");
        const json::Value& value = json::requireMember(entry, "value");
        if (type == "boolean" && value.is_boolean()) {
            return UserDefaults::Value(value.get<bool>());
        }
        if (type == "integer") {
            return UserDefaults::Value(json::asInt64(value, "value"));
        }
        if (type == "double" && value.is_number()) {
            return UserDefaults::Value(value.get<double>());
        }
        if (type == "string") {
            return UserDefaults::Value(json::asString(value, "value"));
        }
        if (type == "data") {
            return UserDefaults::Value(json::base64Decode(json::asString(value, "value"), "value"));
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

template <typename T> std::optional<T> typed(const std::optional<UserDefaults::Value>& value) {
    if (value && std::holds_alternative<T>(*value)) {
        return std::get<T>(*value);
    }
    return std::nullopt;
}

} // namespace

UserDefaults::UserDefaults() = default;

UserDefaults::UserDefaults(std::filesystem::path file) : m_file(std::move(file)) {
    load();
}

std::filesystem::path UserDefaults::standardFilePath() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : ".") / ".config";
    }
    return base / "Vantorel" / "defaults.json";
}

void UserDefaults::load() {
    std::ifstream in(*m_file, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    in.close();
    std::optional<json::Value> document = json::tryParse(contents.str());
    if (!document || !document->is_object()) {
        std::error_code ignored;
        std::filesystem::path aside = *m_file;
        aside += ".unreadable";
        std::filesystem::rename(*m_file, aside, ignored);
        return;
    }
    for (const auto& [key, entry] : document->items()) {
        if (std::optional<Value> value = decode(entry)) {
            m_values.emplace(key, std::move(*value));
        } else {
            m_unreadableEntries[key] = entry;
        }
    }
}

void UserDefaults::persistLocked(const std::map<std::string, Value>& values) const {
    if (!m_file) {
        return;
    }
    json::Value document = m_unreadableEntries;
    for (const auto& [key, value] : values) {
        document[key] = encode(value);
    }
    try {
        writeFileAtomically(
            *m_file, document.dump(2, ' ', false, json::Value::error_handler_t::replace) + "\n");
    } catch (const std::system_error& error) {
        throw EngineError(domainName, 1, std::string("Failed to save settings: ") + error.what());
    }
}

void UserDefaults::changeLocked(const std::string& key, std::optional<Value> value) {
    if (value && std::holds_alternative<double>(*value) &&
        !std::isfinite(std::get<double>(*value))) {
        throw EngineError(domainName, 2,
                          "Failed to save settings: a number that is not finite cannot be stored");
    }
    // The new state is written first and taken over only once it is on disk.
    std::map<std::string, Value> next = m_values;
    if (value) {
        next.insert_or_assign(key, std::move(*value));
    } else if (next.erase(key) == 0 && !m_unreadableEntries.contains(key)) {
        return;
    }
    json::Value unreadableBefore = m_unreadableEntries;
    m_unreadableEntries.erase(key);
    try {
        persistLocked(next);
    } catch (...) {
        m_unreadableEntries = std::move(unreadableBefore);
        throw;
    }
    m_values = std::move(next);
}

std::optional<UserDefaults::Value> UserDefaults::object(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) const {
    return typed<bool>(object(key));
}
std::optional<std::int64_t> UserDefaults::integerValue(const std::string& key) const {
    return typed<std::int64_t>(object(key));
}
std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
    return typed<double>(object(key));
}
std::optional<std::string> UserDefaults::stringValue(const std::string& key) const {
    return typed<std::string>(object(key));
}
std::optional<Bytes> UserDefaults::dataValue(const std::string& key) const {
    return typed<Bytes>(object(key));
}

void UserDefaults::set(const std::string& key, Value value) {
    std::lock_guard lock(m_mutex);
    changeLocked(key, std::move(value));
}
void UserDefaults::setBool(const std::string& key, bool value) {
    set(key, Value(value));
}
void UserDefaults::setInteger(const std::string& key, std::int64_t value) {
    set(key, Value(value));
}
void UserDefaults::setDouble(const std::string& key, double value) {
    set(key, Value(value));
}
void UserDefaults::setString(const std::string& key, std::string value) {
    set(key, Value(std::move(value)));
}
void UserDefaults::setData(const std::string& key, Bytes value) {
    set(key, Value(std::move(value)));
}

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(m_mutex);
    changeLocked(key, std::nullopt);
}

std::vector<std::string> UserDefaults::keys() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    result.reserve(m_values.size());
    for (const auto& [key, value] : m_values) {
        result.push_back(key);
    }
    return result;
}

} // namespace kestrova
