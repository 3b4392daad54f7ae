#include "KestrovaEngine/storage/FullTextVocabulary.h"

#include <sqlite3.h>

#include <algorithm>

#include "KestrovaEngine/storage/FullTextReaders.h"
#include "KestrovaEngine/storage/FullTextRowMap.h"

namespace kestrova {
namespace {

// Every token of the index with the number of rows holding it, and the state of the index they
// were read at, from one read transaction; none when stopped or failed.
struct Snapshot {
    std::string indexState;
    std::unordered_map<std::string, std::int64_t> rows;
    bool tooLarge = false; // then `rows` is incomplete and never used
};

std::optional<Snapshot> readSnapshot(const std::string& path, std::stop_token stop) {
    std::optional<Snapshot> snapshot;
    readAside(path,
              "CREATE VIRTUAL TABLE temp.kestrova_fts_vocabulary USING "
              "fts5vocab(main, chunks_fts, row);",
              [&](sqlite3* connection, std::string indexState) {
                  Snapshot read;
                  read.indexState = std::move(indexState);
                  const bool whole = forEachRow(
                      connection, "SELECT term, doc FROM temp.kestrova_fts_vocabulary;",
                      [&](sqlite3_stmt* s) {
                          if (read.rows.size() >= FullTextVocabulary::maximumTokens) {
                              read.tooLarge = true;
                              return false;
                          }
                          const auto* term = static_cast<const char*>(sqlite3_column_blob(s, 0));
                          read.rows.emplace(
                              std::string(term ? term : "",
                                          static_cast<std::size_t>(sqlite3_column_bytes(s, 0))),
                              sqlite3_column_int64(s, 1));
                          return !stop.stop_requested();
                      });
                  if (whole || read.tooLarge) {
                      snapshot = std::move(read);
                  }
              });
    return snapshot;
}

} // namespace

FullTextVocabulary::~FullTextVocabulary() {
    m_loader.request_stop();
}

std::optional<std::int64_t> FullTextVocabulary::rowsHolding(std::string_view token,
                                                            const DatabaseVersion& now) const {
    if (!isCurrent(now)) {
        return std::nullopt;
    }
    const auto found =
        m_rows.find(std::string(token.substr(0, std::min(token.size(), fulltext::longestToken))));
    return found == m_rows.end() ? 0 : found->second;
}

void FullTextVocabulary::apply(const Delta& delta, const DatabaseVersion& before,
                               const DatabaseVersion& now) {
    if (!isCurrent(before) || before.dataVersion != now.dataVersion) {
        invalidate();
        return;
    }
    for (const auto& [token, change] : delta) {
        auto found = m_rows.try_emplace(token, 0).first;
        found->second += change;
        if (found->second <= 0) {
            m_rows.erase(found);
        }
    }
    m_version.set(now);
}

void FullTextVocabulary::invalidate() {
    m_version.invalidate();
    std::unordered_map<std::string, std::int64_t>().swap(m_rows);
}

void FullTextVocabulary::count(Delta& delta, fulltext::TableTokenizer& tokenizer,
                               std::string_view text, int sign) {
    for (std::string& token : tokenizer.distinctRowTokens(text)) {
        delta[std::move(token)] += sign;
    }
}

void FullTextVocabulary::requestLoad() {
    // The file's name is read here, under the database's lock the caller holds.
    const char* file = sqlite3_db_filename(m_database.rawHandle(), "main");
    std::lock_guard guard(m_loaderLock);
    if (m_loading || m_unavailable) {
        return;
    }
    if (!file || !*file) {
        m_unavailable = true; // a database in memory has no file to read on the side
        return;
    }
    m_loading = true;
    // The thread replaced has already reported its end under this lock: joining it is at once.
    m_loader =
        std::jthread([this, path = std::string(file)](std::stop_token stop) { load(stop, path); });
}

bool FullTextVocabulary::awaitLoaded(std::chrono::milliseconds timeout) {
    {
        std::unique_lock guard(m_loaderLock);
        m_loaderDone.wait_for(guard, timeout, [&] { return !m_loading; });
    }
    std::unique_lock guard = m_database.lock();
    const std::optional<DatabaseVersion> now = DatabaseVersion::readable(m_database);
    return now && isCurrent(*now);
}

void FullTextVocabulary::load(std::stop_token stop, std::string path) {
    std::optional<Snapshot> snapshot = readSnapshot(path, stop);
    if (snapshot && !snapshot->tooLarge && !stop.stop_requested()) {
        try {
            std::unique_lock guard = m_database.lock();
            // The counts hold for this connection only when its table is the one read, as it
            // stands now, outside any transaction of its own.
            sqlite3* main = m_database.rawHandle();
            if (sqlite3_get_autocommit(main) != 0 && FullTextRowMap::tableIsKnown(m_database) &&
                fullTextIndexState(main) == snapshot->indexState) {
                const std::optional<DatabaseVersion> now = DatabaseVersion::readable(m_database);
                if (now) {
                    m_rows = std::move(snapshot->rows);
                    m_version.set(*now);
                }
            }
        } catch (...) {
            // The table could not be checked: the counts are not used.
        }
    }
    std::lock_guard guard(m_loaderLock);
    m_loading = false;
    if (snapshot && snapshot->tooLarge) {
        m_unavailable = true; // words are counted one by one, as they are asked for
    }
    m_loaderDone.notify_all();
}

} // namespace kestrova
