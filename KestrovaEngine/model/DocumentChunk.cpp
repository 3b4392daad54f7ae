/*
 * Converts an indexed passage to and from a JSON object, including its anchor and its vector. The
 * vector is optional: a passage not yet embedded has no "embedding" key, and decoding gives it
 * back without one. A bad vector element makes the whole conversion fail in either direction, so
 * no shortened vector results.
 */
#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova {

json::Value DocumentChunk::toJson() const {
    json::Value o = json::Value::object();
    o["id"] = id;
    o["documentId"] = documentId;
    o["chunkIndex"] = chunkIndex;
    o["textContent"] = textContent;
    o["tokenCount"] = tokenCount;
    o["anchor"] = anchor.toJson();
    if (embedding) {
        json::Value values = json::Value::array();
        for (float f : *embedding) {
            // A NaN or infinite element makes json::number throw here, before any JSON is
            // returned.
            values.push_back(json::number(f, "embedding"));
        }
        o["embedding"] = std::move(values);
    }
    o["embeddingModel"] = embeddingModel;
    o["createdAt"] = json::number(createdAt.secondsSince1970, "createdAt");
    return o;
}

DocumentChunk DocumentChunk::fromJson(const json::Value& v) {
    json::requireObject(v, "DocumentChunk");
    DocumentChunk c;
    c.id = json::requireString(v, "id");
    c.documentId = json::requireString(v, "documentId");
    c.chunkIndex = json::requireInt64(v, "chunkIndex");
    c.textContent = json::requireString(v, "textContent");
    c.tokenCount = json::requireInt64(v, "tokenCount");
    c.anchor = SemanticAnchor::fromJson(json::requireMember(v, "anchor"));
    if (const json::Value* values = json::optionalMember(v, "embedding")) {
        // The lookup says whether the member is there but not what type it has, so a text or an
        // object is turned away here before the loop.
        if (!values->is_array()) {
            throw json::JsonError(json::JsonError::Kind::typeMismatch, "Expected an array at \"embedding\".");
        }
        // Filled apart from the record and moved in when complete. An empty array gives a present
        // vector of length 0, which is not equal to an absent one.
        std::vector<float> vector;
        vector.reserve(values->size());
        for (const json::Value& f : *values) {
            vector.push_back(json::asFloat(f, "embedding"));
        }
        c.embedding = std::move(vector);
    }
    c.embeddingModel = json::requireString(v, "embeddingModel");
    c.createdAt = Date{json::requireDouble(v, "createdAt")};
    return c;
}

} // namespace kestrova
