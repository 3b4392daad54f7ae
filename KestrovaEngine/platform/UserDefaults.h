// The user-defaults domain of this platform: typed settings (booleans, integers, doubles, texts,
// bytes) by key, kept in one JSON file under $XDG_CONFIG_HOME/Vantorel/ that is rewritten
// atomically the moment a value changes, or only in memory (for tests).
//
// Types are kept apart exactly: a value is read back only as the type it was stored with (a
// stored text is never a boolean, an integer never a double).
//
// Thread rules: every operation is thread-safe; one mutex guards the values and orders the
// writes of the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/platform/Bytes.h"

namespace kestrova {

class UserDefaults final {
public:
    using Value = std::variant<bool, std::int64_t, double, std::string, Bytes>;

    // An in-memory domain: starts empty, never touches the disk.
    UserDefaults();
    // A domain kept in `file`, read now. A missing file is an empty domain; a file that is not
    // a readable settings file is moved aside to the same name with ".unreadable" appended, so
    // that the next write does not destroy it, and the domain starts empty.
    explicit UserDefaults(std::filesystem::path file);

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // "$XDG_CONFIG_HOME/Vantorel/defaults.json"; "$HOME/.config" stands in for an unset or
    // relative XDG_CONFIG_HOME.
    static std::filesystem::path standardFilePath();

    // The stored value of any type, or absent.
    std::optional<Value> object(const std::string& key) const;
    // The stored value when it has that type; absent when missing or of another type.
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<std::int64_t> integerValue(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<Bytes> dataValue(const std::string& key) const;

    // Each setter stores the value (replacing one of any type) and writes the file before it
    // returns. When the file cannot be written, throws EngineError (domain "UserDefaults",
    // code 1) and the domain keeps its earlier value. setDouble refuses a NaN or an infinity
    // (code 2), which the file cannot hold.
    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, std::string value);
    void setData(const std::string& key, Bytes value);
    void set(const std::string& key, Value value);
    // Removes the key (nothing happens when it is missing); writes like the setters.
    void removeObject(const std::string& key);

    // Every stored key, in code-point order.
    std::vector<std::string> keys() const;
    // The file, or absent for an in-memory domain.
    const std::optional<std::filesystem::path>& filePath() const { return m_file; }

private:
    void load();
    // Writes `values` (the candidate state) to the file; the caller holds the mutex.
    void persistLocked(const std::map<std::string, Value>& values) const;
    void changeLocked(const std::string& key, std::optional<Value> value);

    mutable std::mutex m_mutex;
    std::optional<std::filesystem::path> m_file;
    std::map<std::string, Value> m_values;
    // Entries of the file this version cannot read; written back unchanged so they survive.
    nlohmann::json m_unreadableEntries = nlohmann::json::object();
};

} // namespace kestrova
