// How many full-text rows each phrase of a question matches, kept between searches: FTS5 stores
// no such count, and counting a common word walks its whole list of rows (tens of milliseconds
// in a library of 200,000 chunks). Valid for one state of the database only: every write of the
// full-text table drops it. At most `maximumEntries` phrases are kept; when full it starts over.
// Thread rules: not thread-safe; the store uses it only while it holds the database's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "KestrovaEngine/storage/DatabaseVersion.h"

namespace kestrova {

class FullTextTermCache final {
public:
    static constexpr std::size_t maximumEntries = 4096;

    // The rows `phrase` (an FTS5 string) matches at `version`, when known.
    std::optional<std::int64_t> find(const std::string& phrase, const DatabaseVersion& version);
    void store(const std::string& phrase, std::int64_t rows, const DatabaseVersion& version);
    // Keeps the counts across a write that cannot change chunks_fts.
    void advance(const DatabaseVersion& before, const DatabaseVersion& now) {
        m_version.advance(before, now);
    }
    void clear();

private:
    DerivedVersion m_version;
    std::unordered_map<std::string, std::int64_t> m_rows;
};

} // namespace kestrova
