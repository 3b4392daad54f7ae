// How many rows of chunks_fts hold each token of the whole table: the figure BM25 weighs a word
// by. FTS5 stores no such count, and counting a common word walks its whole list of rows (up to
// tens of milliseconds in a library of 200,000 chunks), so a question of new words would pay
// that per word. The counts are read once per library, on a read-only connection of their own
// off the caller's thread, and the store keeps them in step with the rows its saves write;
// any other change of the table (a deletion, another connection's commit) drops them until
// they are read again.
// Thread rules: the members marked "under the database's lock" are used only while holding it;
// requestLoad() and awaitLoaded() may be called from any thread. The loader never waits for the
// database's lock while holding its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "KestrovaEngine/storage/DatabaseVersion.h"
#include "KestrovaEngine/storage/FullTextTable.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

namespace kestrova {

class FullTextVocabulary final {
public:
    // Beyond this many distinct tokens the counts are not kept (about 64 bytes each).
    static constexpr std::size_t maximumTokens = 4'000'000;

    // Changes of the counts made by one transaction of the store, applied once it committed.
    using Delta = std::unordered_map<std::string, std::int64_t>;

    explicit FullTextVocabulary(SQLiteDatabase& database) : m_database(database) {}
    ~FullTextVocabulary();
    FullTextVocabulary(const FullTextVocabulary&) = delete;
    FullTextVocabulary& operator=(const FullTextVocabulary&) = delete;

    // Under the database's lock: the rows holding `token` when the counts mirror the table at
    // `now` (0 for a token no row holds); none otherwise.
    std::optional<std::int64_t> rowsHolding(std::string_view token,
                                            const DatabaseVersion& now) const;
    bool isCurrent(const DatabaseVersion& now) const { return m_version.isCurrent(now); }
    // Under the database's lock: after a committed transaction whose rows were counted into
    // `delta`, taking the counts from `before` to `now`.
    void apply(const Delta& delta, const DatabaseVersion& before, const DatabaseVersion& now);
    // Under the database's lock. The counts are forgotten, not only marked stale: after a
    // deletion they would still name the words of the rows deleted.
    void invalidate();
    // Under the database's lock, after a write that cannot touch chunks_fts.
    void advance(const DatabaseVersion& before, const DatabaseVersion& now) {
        m_version.advance(before, now);
    }

    // Starts reading the counts in the background unless they are being read or cannot be
    // (a database without a file, a table of another shape, too many tokens).
    void requestLoad();
    // Waits up to `timeout` for a read in progress to end; true when the counts are then in
    // place. For measurements and tests that must see a library as it is once open a while.
    bool awaitLoaded(std::chrono::milliseconds timeout);

    // Adds `sign` (+1 or -1) to `delta` for each distinct token of one row's text, tokenized as
    // FTS5 tokenizes a row of chunks_fts.
    static void count(Delta& delta, fulltext::TableTokenizer& tokenizer, std::string_view text,
                      int sign);

private:
    void load(std::stop_token stop, std::string path);

    SQLiteDatabase& m_database;
    DerivedVersion m_version;                             // under the database's lock
    std::unordered_map<std::string, std::int64_t> m_rows; // under the database's lock

    std::mutex m_loaderLock; // guards the three below
    std::condition_variable m_loaderDone;
    bool m_loading = false;
    bool m_unavailable = false;
    std::jthread m_loader;
};

} // namespace kestrova
