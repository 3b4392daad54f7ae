// The read ahead of the full-text row map, in pieces: the rowid range of chunks_fts's content
// table cut into slices that reader threads (each on a read-only connection of its own, all
// reading the same state of the table) take one at a time. A save that needs the map before
// they are done does not wait for the whole read: it takes the slices nobody has begun and
// reads them itself (on a connection of its own), then waits only for the slices already under
// way. Reading the content table of a large library (every chunk's text lies beside its ids) is
// most of building the map, and the first import after opening would otherwise wait for all of
// it. Only text is copied as it stands; a slice holding other values fails the whole read, and
// the map is then read from the table itself, which keeps every value's type.
// Thread rules: construct, finish() and destroy on one thread; finish() at most once.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KestrovaEngine/storage/FullTextSliceRows.h"

namespace kestrova {

class FullTextRowSlices final {
public:
    using Rows = FullTextSliceRows;

    // About 8,000 rows a slice: a few milliseconds of reading, so that a save that takes its
    // share waits at most about that long for a slice a reader has begun.
    static constexpr std::int64_t defaultSliceRowids = 8192;

    // Starts `readers` threads (at least one) reading the library file at `path`, in slices of
    // `sliceRowids` rowids.
    FullTextRowSlices(std::string path, unsigned readers,
                      std::int64_t sliceRowids = defaultSliceRowids);
    ~FullTextRowSlices(); // stops the readers and joins them
    FullTextRowSlices(const FullTextRowSlices&) = delete;
    FullTextRowSlices& operator=(const FullTextRowSlices&) = delete;

    // Every row in rowid order, slice by slice, once the caller (inside a transaction that
    // holds the file's write lock and sees its full-text index in the state `indexState`) and
    // the readers have read every slice; none when the readers saw another state of the table,
    // could not read it, or met a value that is not text.
    std::optional<std::vector<Rows>> finish(const std::string& indexState);

private:
    enum class SliceState { open, taken, read };
    struct Slice {
        std::int64_t first = 0; // rowids first..last
        std::int64_t last = 0;
        SliceState state = SliceState::open;
        Rows rows;
    };
    // What the readers share, under m_mutex.
    struct Plan {
        bool ready = false;  // the slices and the state are known (or failed is set)
        bool failed = false; // the read cannot serve any save
        std::string indexState;
        std::vector<Slice> slices;
    };

    void readerMain(std::stop_token stop, bool plans);
    // Cuts the rowid range seen by `connection` into slices.
    void plan(sqlite3* connection, const std::string& indexState);
    // Takes the next open slice and reads it on `connection`, until none is left; false when a
    // read failed (the plan is then marked failed).
    bool readOpenSlices(sqlite3* connection, const std::stop_token* stop);
    // Adds the slice's rows to `rows`; false when they cannot all be read.
    static bool readSlice(sqlite3* connection, const Slice& slice, Rows::Builder& rows,
                          const std::stop_token* stop);

    std::string m_path;
    std::int64_t m_sliceRowids;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Plan m_plan;
    std::vector<std::jthread> m_readers; // last: they stop and join before the rest goes
};

} // namespace kestrova
