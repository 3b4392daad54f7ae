/*
 * Prepares what goes into a model request and interprets what comes back from the server. On the
 * way out it assembles the system text, normalises numbers and trims the key. On the way back,
 * requireSuccess() comes first: it leaves a successful stream unread for readEventPayloads(), and
 * turns a failed one into an EngineError whose text has passed through readErrorExcerpt() and
 * errorExcerpt(). No state is kept between calls; the stream's read position is the only thing
 * that advances.
 */
#include "KestrovaEngine/inference/RunnerSupport.h"

#include <algorithm>
#include <charconv>

#include "KestrovaEngine/inference/EchoedKeyMask.h"
#include "KestrovaEngine/inference/EventStreamReader.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::RunnerSupport {
namespace {

constexpr std::size_t kExcerptCharacters = 400;
constexpr const char* kRedacted = "[redacted]";
// The head of a text in which the excerpt's characters are looked for.
constexpr std::size_t kWindowBytes = 64 * 1024;

// The first 400 characters of the text, and "…" when there was more. Only a bounded head of a
// huge text is split into characters.
std::string capped(std::string text) {
    // A character takes at least one byte, so a text of up to 400 bytes cannot exceed 400
    // characters and needs no splitting.
    if (text.size() <= kExcerptCharacters) {
        return text;
    }
    std::size_t window = std::min(text.size(), kWindowBytes);
    // text[window] is the first byte left out. If a three-byte character occupies bytes 65535 to
    // 65537, text[65536] is a continuation byte, so the window shrinks to 65535 and leaves the
    // character out whole.
    while (window < text.size() && window > 0 &&
           (static_cast<unsigned char>(text[window]) & 0xC0) == 0x80) {
        --window; // never end the window inside a character's bytes
    }
    std::string head =
        unicode::graphemePrefix(std::string_view(text).substr(0, window), kExcerptCharacters);
    // More than 400 bytes may still be 400 characters or fewer; equal sizes show that nothing was
    // cut and no ellipsis is due.
    if (head.size() == text.size()) {
        return text;
    }
    return head + "\u2026";
}

} // namespace

const std::string& builtInSystemPrompt() {
    static const std::string prompt =
        "You are Vantorel, a concise and factual document assistant.\n"
        "Your task is to answer ONLY what the user asks, considering strictly the user's specific "
        "question.\n"
        "Do NOT regurgitate, dump, or summarize the context passages unless explicitly asked to do "
        "so.\n"
        "Synthesize a direct, concise response that directly answers the user query, and append "
        "exact "
        "citations in brackets like [1] or [2] to back up every fact.\n"
        "If the context does not answer the question, state: \"The provided documents do not "
        "contain "
        "information to answer this question.\"";
    return prompt;
}

std::string systemText(const InferenceParameters& parameters,
                       const std::vector<DocumentChunk>& contextChunks) {
    std::string text = parameters.systemPrompt ? *parameters.systemPrompt : builtInSystemPrompt();
    if (contextChunks.empty()) {
        return text;
    }
    text += "\n\nRelevant Context Passages:\n";
    for (std::size_t i = 0; i < contextChunks.size(); ++i) {
        if (i > 0) {
            text += "\n\n";
        }
        const DocumentChunk& chunk = contextChunks[i];
        // Numbering starts at 1 to match the [1] and [2] citations the built-in prompt asks for.
        text += "[Source " + std::to_string(i + 1) + "] (" + chunk.anchor.badgeTitle() + "):\n" +
                chunk.textContent;
    }
    return text;
}

json::Value number(float value, std::string_view context) {
    char buffer[64];
    // Widening 0.2f directly to double would give about 0.20000000298. The shortest text that
    // reads back as the same float is "0.2", and parsing that as a double gives the value to
    // write.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    double shortest = value;
    if (result.ec == std::errc()) {
        std::from_chars(buffer, result.ptr, shortest);
    }
    return json::number(shortest, context);
}

std::optional<std::string> usableKey(const std::optional<std::string>& key) {
    if (!key) {
        return std::nullopt;
    }
    std::string trimmed = unicode::trim(*key);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

// Masks before cutting: after a cut, a key lying across the 400-character limit would be there
// only in part.
std::string errorExcerpt(std::string text, const std::optional<std::string>& secret) {
    if (secret && !secret->empty()) {
        // Nothing past the head reaches the excerpt: a key that starts in it, however escaped
        // (at most 12 bytes for each of its bytes), is masked whole, and a huge body is not
        // decoded to its end.
        const std::size_t reach = kWindowBytes + 12 * secret->size();
        if (text.size() > reach) {
            text.resize(reach);
        }
        text = maskEchoedKey(std::move(text), *secret, kRedacted);
    }
    return capped(std::move(text));
}

std::string readErrorExcerpt(HttpResponseStream& stream, const std::optional<std::string>& secret) {
    std::string text;
    while (auto line = stream.nextLine()) {
        // Lines are added whole and measured afterwards, so the text can run past the limit;
        // errorExcerpt() makes the final cut.
        text += *line;
        // A text of at most 400 bytes has at most 400 characters; count only past that.
        if (text.size() > kExcerptCharacters && unicode::graphemeCount(text) > kExcerptCharacters) {
            break;
        }
    }
    return errorExcerpt(std::move(text), secret);
}

void requireSuccess(HttpResponseStream& stream, const std::optional<std::string>& secret,
                    const char* domain, std::string_view prefix, std::optional<std::int64_t> code) {
    const long status = stream.head().status;
    if (stream.head().isSuccess()) {
        return;
    }
    // The body is consumed only on failure. With prefix "Chat: ", status 404 and body "no model"
    // the description becomes "Chat: HTTP 404: no model".
    std::string excerpt = readErrorExcerpt(stream, secret);
    std::string description = std::string(prefix) + "HTTP " + std::to_string(status);
    if (!excerpt.empty()) {
        description += ": " + excerpt;
    }
    throw EngineError(domain, code.value_or(status), description);
}

void readEventPayloads(HttpResponseStream& stream,
                       const std::function<bool(const std::string& payload)>& handle) {
    EventStreamReader reader;
    std::vector<std::string> payloads;
    bool more = true;
    while (more) {
        std::optional<std::string> bytes = stream.readChunk();
        if (bytes) {
            reader.feed(*bytes, payloads);
        } else {
            // The end of the body does not leave the loop at once: payloads that finish() still
            // adds are handed over below first.
            reader.finish(payloads);
            more = false;
        }
        for (const std::string& payload : payloads) {
            if (!handle(payload)) {
                // Stops at once: payloads already decoded from this chunk are dropped and the rest
                // of the body stays unread.
                return;
            }
        }
        payloads.clear();
    }
}

// A bare "data:" gives an empty text, which is different from absent. The prefix is matched in
// lower case only.
std::optional<std::string> dataPayload(std::string_view line) {
    std::string trimmed = unicode::trim(line);
    if (!trimmed.starts_with("data:")) {
        return std::nullopt;
    }
    return unicode::trim(std::string_view(trimmed).substr(5));
}

// The pointer refers into `object` and is valid only while that member lives unchanged.
const std::string* textMember(const json::Value& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return nullptr;
    }
    return &found->get_ref<const std::string&>();
}

bool isListOfObjects(const json::Value& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(),
                                           [](const json::Value& v) { return v.is_object(); });
}

std::vector<std::string> modelIds(std::string_view body) {
    std::vector<std::string> names;
    auto parsed = json::tryParse(body);
    if (!parsed || !parsed->is_object()) {
        return names;
    }
    auto data = parsed->find("data");
    // One element that is not an object rejects the whole list, while an object without a text id
    // is merely skipped: ids "a", 5 and "b" give "a" and "b".
    if (data == parsed->end() || !isListOfObjects(*data)) {
        return names;
    }
    for (const auto& entry : *data) {
        if (const std::string* id = textMember(entry, "id")) {
            names.push_back(*id);
        }
    }
    return names;
}

} // namespace kestrova::RunnerSupport
