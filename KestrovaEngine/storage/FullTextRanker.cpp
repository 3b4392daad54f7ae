/*
 * Ranks full-text matches inside an FTS5 auxiliary function and keeps only the best rows in a
 * bounded heap. A Pass holding weights, filters and results is bound to the query as a pointer;
 * the function fills it row by row, and the values the SELECT returns are ignored. Large
 * unfiltered searches are split by rowid over reader connections, and fall back to one scan on the
 * main connection if any part fails. An absent result means no ranking was made, which is
 * different from a ranking with no rows.
 */
#include "KestrovaEngine/storage/FullTextRanker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "KestrovaEngine/storage/FullTextReaders.h"

namespace kestrova {
namespace {

constexpr const char* functionName = "kestrova_bm25_pass";
// SQLite hands the pointer back only when the type string at binding and at reading match;
// otherwise the function gets null.
constexpr const char* passPointerType = "kestrova_bm25_pass";
// Candidates closer than this share one rowid range: FTS5 seeks once per range, and the rows of
// other documents in between are skipped by the candidate test.
constexpr std::int64_t rangeGap = 64;
constexpr std::size_t maximumParts = 4;

// Input and output of one scan. It has no lock, so scans running at once each need their own. The
// frequencies are scratch space, overwritten for each row ranked.
struct Pass {
    std::vector<double> idf;
    double averageLength = 0;
    // Must be in ascending order, as it is searched by halving; null lets every row through.
    const std::vector<std::int64_t>* candidates = nullptr;
    // Token counts with the rowid as index, or null.
    const std::vector<std::uint32_t>* lengths = nullptr;
    std::size_t count = 0;
    std::vector<double> frequencies;
    std::vector<FullTextRanker::Row> heap; // the worst row kept at the front
    std::size_t ranked = 0;
    bool phraseMismatch = false;
    int error = SQLITE_OK;
};

// Ranks are negated scores, so the lower one is better. Equal ranks go to the lower rowid, which
// makes the outcome independent of scan order.
bool better(const FullTextRanker::Row& a, const FullTextRanker::Row& b) {
    return a.rank < b.rank || (a.rank == b.rank && a.rowid < b.rowid);
}

// With `better` as the heap's order the front is the worst row kept, the one to beat. For a count
// of 2 and ranks -1, -3, -2, the third row replaces -1. A count of 0 keeps nothing but still
// counts the rows.
void offer(Pass& pass, FullTextRanker::Row row) {
    ++pass.ranked;
    if (pass.heap.size() < pass.count) {
        pass.heap.push_back(row);
        std::push_heap(pass.heap.begin(), pass.heap.end(), better);
    } else if (!pass.heap.empty() && better(row, pass.heap.front())) {
        std::pop_heap(pass.heap.begin(), pass.heap.end(), better);
        pass.heap.back() = row;
        std::push_heap(pass.heap.begin(), pass.heap.end(), better);
    }
}

// FTS5's bm25() with no column weights, term for term: the phrase frequencies of the row, its
// length in tokens, and the sum over the phrases in query order, negated.
double bm25(const Pass& pass, double length) {
    // For a row of average length that has a phrase once, the fraction is 2.2 / 2.2 = 1, so a
    // weight of 2 gives a rank of -2.
    const double k1 = 1.2;
    const double b = 0.75;
    double score = 0.0;
    for (std::size_t i = 0; i < pass.idf.size(); ++i) {
        const double f = pass.frequencies[i];
        score +=
            pass.idf[i] * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * length / pass.averageLength)));
    }
    return -1.0 * score;
}

// Called by SQLite for each matching row. The SQL result is null in every case; what counts is the
// change to the pass. After an error or a mismatch the remaining rows are passed over without
// work.
void rankRow(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count,
             sqlite3_value** values) {
    auto* pass = count >= 1 ? static_cast<Pass*>(sqlite3_value_pointer(values[0], passPointerType))
                            : nullptr;
    sqlite3_result_null(context);
    if (!pass || pass->error != SQLITE_OK || pass->phraseMismatch) {
        return;
    }
    const sqlite3_int64 rowid = api->xRowid(fts);
    // Needed even when the query is limited to ranges, because a range also covers rows between
    // candidates.
    if (pass->candidates &&
        !std::binary_search(pass->candidates->begin(), pass->candidates->end(), rowid)) {
        return;
    }
    const int phrases = api->xPhraseCount(fts);
    // There is one weight per phrase, so with another number of phrases the weights could not be
    // matched to them.
    if (phrases < 0 || static_cast<std::size_t>(phrases) != pass->idf.size()) {
        pass->phraseMismatch = true;
        return;
    }
    for (int p = 0; p < phrases; ++p) {
        double frequency = 0.0;
        Fts5PhraseIter it;
        int column = -1, offset = -1;
        int rc = api->xPhraseFirst(fts, p, &it, &column, &offset);
        // FTS5 sets the column to a negative value after the last hit. Hits in all columns count
        // alike.
        while (rc == SQLITE_OK && column >= 0) {
            frequency += 1.0;
            api->xPhraseNext(fts, &it, &column, &offset);
        }
        if (rc != SQLITE_OK) {
            pass->error = rc;
            return;
        }
        pass->frequencies[static_cast<std::size_t>(p)] = frequency;
    }
    int tokens = 0;
    // The array spares a lookup in the index. A rowid outside it, or a length too large for an
    // int, is looked up through FTS5, where column -1 means the tokens of all columns together.
    if (pass->lengths && rowid >= 0 && static_cast<std::uint64_t>(rowid) < pass->lengths->size() &&
        (*pass->lengths)[static_cast<std::size_t>(rowid)] <= std::uint32_t(INT32_MAX)) {
        tokens = static_cast<int>((*pass->lengths)[static_cast<std::size_t>(rowid)]);
    } else if (const int rc = api->xColumnSize(fts, -1, &tokens); rc != SQLITE_OK) {
        pass->error = rc;
        return;
    }
    offer(*pass, FullTextRanker::Row{bm25(*pass, static_cast<double>(tokens)), rowid});
}

// Rowid ranges covering the candidates.
std::vector<std::pair<std::int64_t, std::int64_t>>
rangesOf(const std::vector<std::int64_t>& candidates) {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    // Relies on ascending candidates: 10, 50 and 200 give the ranges 10 to 50 and 200 to 200,
    // since 40 is within the gap and 150 is not.
    for (const std::int64_t rowid : candidates) {
        if (!ranges.empty() && rowid - ranges.back().second <= rangeGap) {
            ranges.back().second = rowid;
        } else {
            ranges.emplace_back(rowid, rowid);
        }
    }
    return ranges;
}

bool registerOn(fts5_api* api) {
    return api && api->xCreateFunction(api, functionName, nullptr, rankRow, nullptr) == SQLITE_OK;
}

// Registers the ranking function on a reader connection.
bool setUpReader(sqlite3* connection) {
    // Stays null if the statement cannot be prepared or run, and registerOn then reports failure.
    // FTS5 delivers its interface by writing through the bound pointer.
    fts5_api* api = nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT fts5(?1);", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(s, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(s);
    }
    sqlite3_finalize(s);
    return registerOn(api);
}

// Ranks the rows from `first` to `last` into `pass` on a reader connection, in one read
// transaction that sees the index in `state`; false when it cannot (another state, an error).
bool rankRange(sqlite3* connection, const std::string& select, const std::string& query,
               const std::string& state, std::int64_t first, std::int64_t last, Pass& pass) {
    if (sqlite3_exec(connection, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    bool ranked = false;
    sqlite3_stmt* s = nullptr;
    // Compared after BEGIN, so that no other connection's commit can fall between the check and
    // the ranking. The first failing step skips the rest, and the clean-up below runs either way.
    if (fullTextIndexState(connection) == state &&
        sqlite3_prepare_v2(connection, (select + " AND rowid BETWEEN ?3 AND ?4;").c_str(), -1, &s,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_pointer(s, 1, &pass, passPointerType, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(s, 2, query.data(), static_cast<int>(query.size()), SQLITE_STATIC) ==
            SQLITE_OK &&
        sqlite3_bind_int64(s, 3, first) == SQLITE_OK &&
        sqlite3_bind_int64(s, 4, last) == SQLITE_OK) {
        int rc = SQLITE_ROW;
        // The body is empty because stepping alone makes rankRow fill the pass.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        ranked = rc == SQLITE_DONE && pass.error == SQLITE_OK && !pass.phraseMismatch;
    }
    sqlite3_finalize(s);
    sqlite3_exec(connection, "COMMIT;", nullptr, nullptr, nullptr);
    return ranked;
}

// Every row ranked in rowid ranges at once on reader connections, when they can be had and see
// the index in the state `database` sees; `rowids` bounds the table's rowids.
std::optional<FullTextRanker::Result>
bestInParts(SQLiteDatabase& database, FullTextReaders& readerSet, const std::string& select,
            const std::string& query, const Pass& pattern, std::size_t rowids) {
    // hardware_concurrency may return 0 when unknown; that becomes one part, and so no split.
    const std::size_t parts = std::min<std::size_t>(
        maximumParts, std::max<std::size_t>(1, std::thread::hardware_concurrency()));
    if (parts < 2) {
        return std::nullopt;
    }
    const std::optional<std::string> state = fullTextIndexState(database.rawHandle());
    const std::vector<sqlite3*> readers = readerSet.connections(parts);
    if (!state || readers.size() != parts) {
        return std::nullopt;
    }
    // Every part gets its own weights, scratch space and empty heap, so the caller's pass is
    // untouched if the split is given up.
    std::vector<Pass> passes(parts, pattern);
    // Not vector<bool>, which packs flags into shared bytes that threads could not set
    // independently.
    std::vector<char> ranked(parts, 0);
    auto rankPart = [&](std::size_t part) {
        // With 1000 rowids and 4 parts these are 0 to 249, 250 to 499, 500 to 749 and 750 to 999.
        // The outer two are then opened to the limits of the type, so no rowid is left out.
        const auto first = static_cast<std::int64_t>(rowids * part / parts);
        const auto last = static_cast<std::int64_t>(rowids * (part + 1) / parts) - 1;
        ranked[part] = rankRange(
            readers[part], select, query, *state,
            part == 0 ? std::numeric_limits<std::int64_t>::min() : first,
            part + 1 == parts ? std::numeric_limits<std::int64_t>::max() : last, passes[part]);
    };
    {
        // The threads join at the end of this block, before their results are read. The calling
        // thread ranks part 0 itself.
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < parts; ++part) {
            threads.emplace_back(rankPart, part);
        }
        rankPart(0);
    }
    // The order of rows is total (rank, then rowid): the best of each part's best are the best.
    FullTextRanker::Result result;
    for (std::size_t part = 0; part < parts; ++part) {
        if (!ranked[part]) {
            return std::nullopt;
        }
        result.best.insert(result.best.end(), passes[part].heap.begin(), passes[part].heap.end());
        result.ranked += passes[part].ranked;
    }
    std::sort(result.best.begin(), result.best.end(), better);
    result.best.resize(std::min(result.best.size(), pattern.count));
    return result;
}

} // namespace

FullTextRanker::FullTextRanker(SQLiteDatabase& database, std::int64_t partsFromRows)
    : m_database(database), m_partsFromRows(partsFromRows),
      m_readers(std::make_unique<FullTextReaders>(database, setUpReader)) {
}

// Defined where FullTextReaders is a complete type, as unique_ptr needs to delete it.
FullTextRanker::~FullTextRanker() = default;

void FullTextRanker::registerFunction(const rows::Operation& op) {
    if (m_registered) {
        return;
    }
    if (!registerOn(fulltext::fts5Api(m_database, op))) {
        throw rows::storeError(m_database, op.code, op.prepareText);
    }
    // Set only after success, so a later call tries again after a failure.
    m_registered = true;
}

bool FullTextRanker::rankIsDefault(const rows::Operation& op) {
    // A rank set with the table's 'rank' option would replace bm25() for "ORDER BY rank".
    SQLiteDatabase::Statement s = rows::prepareOrThrow(
        m_database, "SELECT 1 FROM main.chunks_fts_config WHERE k = 'rank';", op);
    return !rows::stepRead(m_database, s.handle(), op);
}

std::optional<FullTextRanker::Result> FullTextRanker::best(
    const std::string& query, const std::vector<std::int64_t>& phraseRows,
    const fulltext::Totals& totals, const std::optional<std::vector<std::int64_t>>& candidates,
    const std::vector<std::uint32_t>* lengths, std::size_t count, const rows::Operation& op) {
    // Inside a transaction of this connection FTS5 may hold rows, and figures, not yet in its
    // records: neither the totals given nor a reader connection would see them.
    if (totals.rowCount <= 0 || !sqlite3_get_autocommit(m_database.rawHandle()) ||
        !rankIsDefault(op)) {
        // An empty table ends here too, which keeps the row count from being a zero divisor below.
        return std::nullopt;
    }
    // Must come before any statement naming the function is prepared, or SQLite would reject the
    // name.
    registerFunction(op);

    Pass pass;
    // As FTS5 weighs a phrase: log((N - n + 0.5) / (n + 0.5)), at least 1e-6.
    for (const std::int64_t n : phraseRows) {
        // Of 1000 rows, a phrase in 10 weighs log(990.5 / 10.5), about 4.55. One in 600 gives a
        // negative logarithm and gets the floor instead.
        double idf = std::log((totals.rowCount - n + 0.5) / (n + 0.5));
        if (idf <= 0.0) {
            idf = 1e-6;
        }
        pass.idf.push_back(idf);
    }
    pass.averageLength =
        static_cast<double>(totals.tokenCount) / static_cast<double>(totals.rowCount);
    pass.candidates = candidates ? &*candidates : nullptr;
    pass.lengths = lengths;
    pass.count = count;
    pass.frequencies.assign(phraseRows.size(), 0.0);
    // Capped so that a huge count does not claim memory up front; the heap can still grow past it.
    pass.heap.reserve(std::min<std::size_t>(count, 4096));

    const std::string select = std::string("SELECT ") + functionName +
                               "(chunks_fts, ?1) FROM main.chunks_fts WHERE chunks_fts MATCH ?2";
    auto run = [&](SQLiteDatabase::Statement& statement) {
        while (rows::stepRead(m_database, statement.handle(), op)) {
        }
        // rankRow only records its error in the pass, so it is raised here once stepping has
        // ended.
        if (pass.error != SQLITE_OK) {
            throw rows::storeError(m_database, op.code, op.prepareText);
        }
    };
    // The split needs the lengths, as their number sets the rowid bounds of the parts.
    if (!candidates && lengths && totals.rowCount >= m_partsFromRows) {
        if (std::optional<Result> result =
                bestInParts(m_database, *m_readers, select, query, pass, lengths->size())) {
            return result;
        }
    }
    if (!candidates) {
        SQLiteDatabase::Statement statement = rows::prepareOrThrow(m_database, select + ";", op);
        rows::Binder(statement.handle()).null().text(query).check(m_database, op);
        sqlite3_bind_pointer(statement.handle(), 1, &pass, passPointerType, nullptr);
        run(statement);
    } else if (!candidates->empty()) {
        SQLiteDatabase::Statement statement =
            rows::prepareOrThrow(m_database, select + " AND rowid BETWEEN ?3 AND ?4;", op);
        for (const auto& [first, last] : rangesOf(*candidates)) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset. The
            // pass is not reset, so the heap holds the best rows over all ranges.
            sqlite3_reset(statement.handle());
            rows::Binder(statement.handle())
                .null()
                .text(query)
                .int64(first)
                .int64(last)
                .check(m_database, op);
            sqlite3_bind_pointer(statement.handle(), 1, &pass, passPointerType, nullptr);
            run(statement);
            if (pass.phraseMismatch) {
                break;
            }
        }
    }
    if (pass.phraseMismatch) {
        return std::nullopt;
    }
    // Turns heap order into best first. An empty candidate list runs no query and yields an empty
    // result, not an absent one.
    std::sort(pass.heap.begin(), pass.heap.end(), better);
    return Result{std::move(pass.heap), pass.ranked};
}

} // namespace kestrova
