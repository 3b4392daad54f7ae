/*
 * Exercises the stored records: how constructors treat a blank matter id, how each record passes
 * through JSON, and how equality and hashing behave. Two helpers build a message and a citation
 * from mostly fixed values, so differences between two results come from the arguments a test
 * varies. The JSON tests often encode a valid record, alter one key and decode it again, which
 * ties a failure to that key alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/model/Matter.h"

using namespace kestrova;

namespace {

// Only the thinking text and the citations vary; identity, role, content and date stay fixed, so
// two messages differ in nothing else.
ChatMessage message(std::optional<std::string> thinking, std::vector<CitedAnchor> citations = {}) {
    return ChatMessage("m1", "s1", ChatMessage::Role::assistant, "answer", std::move(thinking),
                       std::move(citations), Date{12.5});
}

CitedAnchor citation(int n, std::string snippet = "snip") {
    return CitedAnchor(n, "doc", "Title", SemanticAnchor::heading("Scope"), std::move(snippet));
}

} // namespace

TEST(MatterRule, BlankIdsBecomeGeneralOthersAreKeptUntrimmed) {
    // The last entry is a no-break space, which is more than one byte in UTF-8, so a blank check
    // that knew only ASCII whitespace would miss it.
    for (std::string blank : {"", "   ", "\t", "\n", "\u00A0"}) {
        ChatSession s("s", "t", {}, "m", true, blank, {}, {});
        Document d("d", "t", "/p", "pdf", std::nullopt, 1, "h", 1, blank, {}, {});
        EXPECT_EQ(s.matterId, "general") << blank;
        EXPECT_EQ(d.matterId, "general") << blank;
    }
    ChatSession s("s", "t", {}, "m", true, "  case 42 ", {}, {});
    EXPECT_EQ(s.matterId, "  case 42 ");
    // A matter's own id is kept even when empty; the fallback applies to records that refer to a
    // matter.
    EXPECT_EQ(Matter("", "x", {}, {}).id, "");
}

TEST(RecordsJson, DecodingAppliesNoMatterRule) {
    json::Value v = ChatSession("s", "t", {"a", "b"}, "m", false, "x", Date{1}, Date{2}).toJson();
    // The blank is put in after encoding because the constructor would have turned it into
    // "general" before the decoder saw it.
    v["matterId"] = "";
    EXPECT_EQ(ChatSession::fromJson(v).matterId, "");
}

TEST(RecordsJson, OptionalFieldsAreLeftOutAndNullReadsAsAbsent) {
    json::Value v = message(std::nullopt).toJson();
    EXPECT_FALSE(v.contains("thinkingContent"));
    v["thinkingContent"] = nullptr;
    EXPECT_EQ(ChatMessage::fromJson(v).thinkingContent, std::nullopt);
    // An empty string is a present value: it must decode to an engaged optional and stay distinct
    // from the absent one.
    v["thinkingContent"] = "";
    ChatMessage empty = ChatMessage::fromJson(v);
    EXPECT_EQ(empty.thinkingContent, std::string());
    EXPECT_NE(empty, message(std::nullopt));

    DocumentChunk chunk("d_chunk_0", "d", 0, "text", 1, SemanticAnchor::page(1), std::nullopt, "", {});
    EXPECT_FALSE(chunk.toJson().contains("embedding"));
    // The same distinction for embeddings: no vector leaves the key out, while an empty vector is
    // written as an empty array.
    chunk.embedding = std::vector<float>{};
    EXPECT_EQ(chunk.toJson()["embedding"], json::Value::array());
}

TEST(RecordsJson, EveryRecordRoundTrips) {
    // The values are chosen to break a lossy encoding: bytes 0 and 255, and a size of 2^40, which
    // does not fit in 32 bits. Going through dump and parse also covers the text form, not just
    // the in-memory value.
    Document d("d", "t.pdf", "/x/t.pdf", "pdf", Bytes{0, 1, 2, 255}, 1LL << 40, std::string(64, 'a'), 3,
               "general", Date{1.25}, Date{2.5});
    EXPECT_EQ(Document::fromJson(json::parse(json::dump(d.toJson()))), d);
    DocumentChunk c("d_chunk_1", "d", 1, "text", 2,
                    SemanticAnchor::page(4, SemanticAnchor::NormalizedRect{0.1, 0.2, 0.3, 0.4}),
                    std::vector<float>{0.5f, -1.0f, 3.25e-7f}, "model", Date{3});
    EXPECT_EQ(DocumentChunk::fromJson(json::parse(json::dump(c.toJson()))), c);
    ChatMessage m = message("why", {citation(1), citation(2)});
    EXPECT_EQ(ChatMessage::fromJson(json::parse(json::dump(m.toJson()))), m);
    Matter matter("id", "n", Date{1}, Date{2});
    EXPECT_EQ(Matter::fromJson(matter.toJson()), matter);
}

TEST(RecordsJson, DecodingFailures) {
    json::Value m = message(std::nullopt).toJson();
    // Role names must match exactly: a capital letter or a leading space is refused, not
    // normalised.
    for (const char* role : {"User", " user", "tool"}) {
        m["role"] = role;
        EXPECT_THROW(ChatMessage::fromJson(m), json::JsonError) << role;
        EXPECT_EQ(ChatMessage::roleFromRawValue(role), std::nullopt);
    }

    json::Value c = citation(1).toJson();
    c["extra"] = 5;
    EXPECT_EQ(CitedAnchor::fromJson(c), citation(1));
    // From here on c lacks its snippet; the list below reuses it as the bad second element, so one
    // broken citation must fail the whole list.
    c.erase("snippet");
    EXPECT_THROW(CitedAnchor::fromJson(c), json::JsonError);

    json::Value list = json::Value::array({citation(1).toJson(), c});
    EXPECT_THROW(CitedAnchor::listFromJson(list), json::JsonError);

    json::Value chunk = DocumentChunk("i", "d", 0, "t", 1, SemanticAnchor::page(1), std::nullopt, "", {}).toJson();
    chunk["chunkIndex"] = 1.5;
    EXPECT_THROW(DocumentChunk::fromJson(chunk), json::JsonError);
    // This is 2^64 - 1, beyond the signed 64-bit range. It must be refused, not wrapped to -1.
    chunk["chunkIndex"] = json::parse("18446744073709551615");
    EXPECT_THROW(DocumentChunk::fromJson(chunk), json::JsonError);
    chunk["chunkIndex"] = "1";
    EXPECT_THROW(DocumentChunk::fromJson(chunk), json::JsonError);
}

TEST(RecordsJson, NonFiniteFloatsFailToEncode) {
    // JSON has no number for NaN or infinity, so encoding throws instead of writing something that
    // could not be read back.
    DocumentChunk c("i", "d", 0, "t", 1, SemanticAnchor::page(1), std::vector<float>{NAN}, "m", {});
    EXPECT_THROW(c.toJson(), json::JsonError);
    c.embedding = std::vector<float>{INFINITY};
    EXPECT_THROW(c.toJson(), json::JsonError);
}

TEST(RecordsEquality, FloatsListsAndOrder) {
    DocumentChunk a("i", "d", 0, "t", 1, SemanticAnchor::page(1), std::vector<float>{1, 2}, "m", {});
    DocumentChunk b = a;
    b.embedding->at(1) = 2.5f;
    EXPECT_NE(a, b);
    // Embeddings compare by floating-point value, not by bits: NaN differs from itself, so
    // identical vectors holding it are unequal, while 0.0 and -0.0 are equal.
    a.embedding->at(1) = NAN;
    b.embedding->at(1) = NAN;
    EXPECT_NE(a, b);
    a.embedding->at(1) = 0.0f;
    b.embedding->at(1) = -0.0f;
    EXPECT_EQ(a, b);

    EXPECT_NE(message(std::nullopt, {citation(1), citation(2)}), message(std::nullopt, {citation(2), citation(1)}));
}

TEST(RecordsHashing, DefaultMatterAndCitationSets) {
    EXPECT_EQ(Matter::defaultMatter(), Matter("general", "General Workspace", Date{0}, Date{0}));
    EXPECT_EQ(std::hash<Matter>{}(Matter::defaultMatter()), std::hash<Matter>{}(Matter::defaultMatter()));

    // Equal citations collapse to one entry. The later insert keeps number 1 but changes the
    // snippet, which is enough to make it a second entry.
    std::unordered_set<CitedAnchor> set{citation(1), citation(1)};
    EXPECT_EQ(set.size(), 1u);
    set.insert(citation(1, "other"));
    EXPECT_EQ(set.size(), 2u);
}
