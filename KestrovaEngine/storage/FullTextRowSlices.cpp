#include "KestrovaEngine/storage/FullTextRowSlices.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "KestrovaEngine/storage/FullTextReaders.h"

namespace kestrova {
namespace {

// Each slice is read once, in rowid order: SQLite's default cache of 2 MB per connection would
// only keep pages read already, and once the readers end it stays behind as free room in their
// threads' heaps while an import parses its file beside it.
constexpr const char* readerSetUp = "PRAGMA cache_size = -256;";

} // namespace

FullTextRowSlices::FullTextRowSlices(std::string path, unsigned readers, std::int64_t sliceRowids)
    : m_path(std::move(path)), m_sliceRowids(std::max<std::int64_t>(1, sliceRowids)) {
    const unsigned count = std::max(1u, readers);
    for (unsigned i = 0; i < count; ++i) {
        m_readers.emplace_back([this, i](std::stop_token stop) { readerMain(stop, i == 0); });
    }
}

FullTextRowSlices::~FullTextRowSlices() {
    {
        std::lock_guard lock(m_mutex);
        m_plan.ready = true; // wakes a reader still waiting for the plan
        m_plan.failed = true;
    }
    m_changed.notify_all();
    for (std::jthread& reader : m_readers) {
        reader.request_stop();
    }
    m_readers.clear();
}

void FullTextRowSlices::readerMain(std::stop_token stop, bool plans) {
    readAside(m_path, readerSetUp, [&](sqlite3* connection, std::string indexState) {
        if (plans) {
            plan(connection, indexState);
        } else {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_plan.ready; });
            // A reader whose snapshot shows the table in another state takes no part.
            if (m_plan.failed || m_plan.indexState != indexState) {
                return;
            }
        }
        readOpenSlices(connection, &stop);
    });
    if (plans) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_plan.ready) {
                m_plan.ready = true; // the file could not be read: no slices for anyone
                m_plan.failed = true;
            }
        }
        m_changed.notify_all();
    }
}

void FullTextRowSlices::plan(sqlite3* connection, const std::string& indexState) {
    std::vector<Slice> slices;
    sqlite3_stmt* s = nullptr;
    // Each bound in a query of its own: SQLite looks a lone min() or max() up in the table's
    // b-tree, but scans every row for the two together.
    bool known = sqlite3_prepare_v2(connection,
                                    "SELECT (SELECT min(id) FROM main.chunks_fts_content), "
                                    "(SELECT max(id) FROM main.chunks_fts_content);",
                                    -1, &s, nullptr) == SQLITE_OK &&
                 sqlite3_step(s) == SQLITE_ROW;
    if (known && sqlite3_column_type(s, 0) == SQLITE_INTEGER) {
        const std::int64_t first = sqlite3_column_int64(s, 0);
        const std::int64_t last = sqlite3_column_int64(s, 1);
        for (std::int64_t from = first; from <= last;) {
            const std::int64_t to =
                last - from < m_sliceRowids ? last : from + m_sliceRowids - 1;
            slices.push_back(Slice{from, to, SliceState::open, {}});
            if (to == last) {
                break;
            }
            from = to + 1;
        }
    }
    sqlite3_finalize(s);
    {
        std::lock_guard lock(m_mutex);
        m_plan.ready = true;
        m_plan.failed = m_plan.failed || !known;
        m_plan.indexState = indexState;
        m_plan.slices = std::move(slices);
    }
    m_changed.notify_all();
}

bool FullTextRowSlices::readOpenSlices(sqlite3* connection, const std::stop_token* stop) {
    Rows::Builder builder; // its room serves every slice this reader takes
    for (;;) {
        Slice* slice = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_plan.failed) {
                return false;
            }
            for (Slice& candidate : m_plan.slices) {
                if (candidate.state == SliceState::open) {
                    candidate.state = SliceState::taken;
                    slice = &candidate;
                    break;
                }
            }
        }
        if (!slice) {
            return true;
        }
        // The slice's bounds never change once planned; its rows are written under the lock.
        const bool read = readSlice(connection, *slice, builder, stop);
        Rows rows = builder.take();
        {
            std::lock_guard lock(m_mutex);
            if (read) {
                slice->rows = std::move(rows);
                slice->state = SliceState::read;
            } else {
                m_plan.failed = true;
            }
        }
        m_changed.notify_all();
        if (!read) {
            return false;
        }
    }
}

bool FullTextRowSlices::readSlice(sqlite3* connection, const Slice& slice, Rows::Builder& rows,
                                  const std::stop_token* stop) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        connection, "SELECT id, c0, c1 FROM main.chunks_fts_content WHERE id BETWEEN ? AND ?;",
        -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(s, 1, slice.first);
        sqlite3_bind_int64(s, 2, slice.last);
    }
    auto text = [&](int column) {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
    };
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(s)) != SQLITE_ROW) {
            break;
        }
        if ((stop && stop->stop_requested()) || sqlite3_column_type(s, 1) != SQLITE_TEXT ||
            sqlite3_column_type(s, 2) != SQLITE_TEXT ||
            !rows.add(sqlite3_column_int64(s, 0), text(1), text(2))) {
            break;
        }
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

std::optional<std::vector<FullTextRowSlices::Rows>>
FullTextRowSlices::finish(const std::string& indexState) {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_plan.ready; });
        if (m_plan.failed || m_plan.indexState != indexState) {
            m_plan.failed = true; // the readers stop after the slice at hand
            return std::nullopt;
        }
    }
    // The caller's share is read on a connection of its own too, with the readers' small
    // cache: through the store's connection it would fill that page cache with pages of the
    // content table that no search wants. The caller's transaction holds the write lock, so
    // this connection sees the state the caller does, as the comparison confirms.
    bool shared = false;
    readAside(m_path, readerSetUp, [&](sqlite3* connection, const std::string& state) {
        shared = state.compare(indexState) == 0 && readOpenSlices(connection, nullptr);
    });
    std::unique_lock lock(m_mutex);
    if (!shared) {
        m_plan.failed = true; // slices nobody reads would be waited for in vain
        return std::nullopt;
    }
    m_changed.wait(lock, [&] {
        return m_plan.failed ||
               std::all_of(m_plan.slices.begin(), m_plan.slices.end(),
                           [](const Slice& slice) { return slice.state == SliceState::read; });
    });
    if (m_plan.failed) {
        return std::nullopt;
    }
    std::vector<Rows> rows;
    rows.reserve(m_plan.slices.size());
    for (Slice& slice : m_plan.slices) {
        rows.push_back(std::move(slice.rows));
    }
    m_plan.failed = true; // taken: nothing is left for anyone
    return rows;
}

} // namespace kestrova
