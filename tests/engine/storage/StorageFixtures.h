// Small builders shared by the storage tests: records with sensible defaults and raw SQL access
// to the file under test.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

namespace kestrova::test {

inline Document makeDocument(const std::string& id, const std::string& matterId = "general",
                             double createdAt = 100) {
    return Document(id, "Title " + id, "/files/" + id + ".pdf", "pdf", std::nullopt, 1234,
                    std::string(64, 'a'), 3, matterId, Date{createdAt}, Date{createdAt});
}

inline DocumentChunk makeChunk(const std::string& documentId, int index, const std::string& text,
                               std::optional<std::vector<float>> embedding = std::nullopt,
                               const std::string& model = "test-model") {
    return DocumentChunk(documentId + "_chunk_" + std::to_string(index), documentId, index, text,
                         static_cast<std::int64_t>(text.size() / 4),
                         SemanticAnchor::page(index + 1), std::move(embedding), model,
                         Date{200.0 + index});
}

// The single integer a query returns (for counting rows).
inline std::int64_t queryInt(SQLiteDatabase& db, const std::string& sql) {
    std::optional<SQLiteDatabase::Statement> s = db.prepare(sql);
    if (!s || sqlite3_step(s->handle()) != SQLITE_ROW) {
        return -1;
    }
    return sqlite3_column_int64(s->handle(), 0);
}

// Every row of a query, each column as text ("NULL" for NULL), joined by "|".
inline std::vector<std::string> queryRows(SQLiteDatabase& db, const std::string& sql) {
    std::vector<std::string> rows;
    std::optional<SQLiteDatabase::Statement> s = db.prepare(sql);
    while (s && sqlite3_step(s->handle()) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(s->handle()); ++i) {
            const unsigned char* text = sqlite3_column_text(s->handle(), i);
            row +=
                (i ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : "NULL");
        }
        rows.push_back(row);
    }
    return rows;
}

// The EngineError that `f` throws; a test failure when it throws none.
template <typename F> EngineError errorOf(F&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    ADD_FAILURE() << "no EngineError thrown";
    return EngineError("", 0, "");
}

} // namespace kestrova::test
