// A point in the history of the database as this connection sees it: its own write count and
// SQLite's data version, which moves when another connection commits. Data derived from the
// file (the vector cache, the full-text row map) is trusted only at the version it was read at.
// Thread rules: read it with the database's lock held, or it may be stale on return.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "KestrovaEngine/storage/SQLiteDatabase.h"

namespace kestrova {

struct DatabaseVersion {
    std::uint64_t writeGeneration = 0;
    std::int64_t dataVersion = 0;
    bool operator==(const DatabaseVersion&) const = default;

    // Throws the database's compile error or the store's error of `code` and `text`.
    static DatabaseVersion current(SQLiteDatabase& database, std::int64_t code,
                                   std::string_view text);
    // The same, or absent when it cannot be read.
    static std::optional<DatabaseVersion> readable(SQLiteDatabase& database) noexcept;
};

// What derived data was read at. A write known to leave that data as it was moves it along;
// anything else leaves it behind, so the data is read again.
class DerivedVersion {
public:
    bool isCurrent(const DatabaseVersion& now) const { return m_version == now; }
    void set(const DatabaseVersion& now) { m_version = now; }
    void invalidate() { m_version.reset(); }
    // After a write that cannot have changed the data: `before` and `now` bracket it, under one
    // hold of the lock. No other connection may have committed in between.
    void advance(const DatabaseVersion& before, const DatabaseVersion& now) {
        if (m_version == before && before.dataVersion == now.dataVersion) {
            m_version = now;
        }
    }

private:
    std::optional<DatabaseVersion> m_version;
};

} // namespace kestrova
