#include "KestrovaEngine/inference/RunnerSupport.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "KestrovaEngine/inference/EventStreamReader.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::RunnerSupport {
namespace {

constexpr std::size_t kExcerptCharacters = 400;
constexpr const char* kRedacted = "[redacted]";

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string percentEncoded(std::string_view text, const char* digits) {
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::string withEscapedSlashes(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '/') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// The forms in which a server may echo the key: as sent; inside a JSON text (non-ASCII as it is
// or escaped, "/" as it is or escaped); percent-encoded, with either letter case of hex digits.
// Longest first, so that no shorter form breaks up a longer one before it is masked.
std::vector<std::string> secretForms(const std::string& secret) {
    const json::Value asJson = secret;
    std::vector<std::string> forms = {secret};
    for (bool ensureAscii : {false, true}) {
        std::string quoted =
            asJson.dump(-1, ' ', ensureAscii, json::Value::error_handler_t::replace);
        std::string escaped = quoted.substr(1, quoted.size() - 2);
        forms.push_back(withEscapedSlashes(escaped));
        forms.push_back(std::move(escaped));
    }
    forms.push_back(percentEncoded(secret, "0123456789ABCDEF"));
    forms.push_back(percentEncoded(secret, "0123456789abcdef"));
    std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

// The first 400 characters of the text, and "…" when there was more. Only a bounded head of a
// huge text is split into characters.
std::string capped(std::string text) {
    if (text.size() <= kExcerptCharacters) {
        return text;
    }
    constexpr std::size_t kWindowBytes = 64 * 1024;
    std::size_t window = std::min(text.size(), kWindowBytes);
    while (window < text.size() && window > 0 &&
           (static_cast<unsigned char>(text[window]) & 0xC0) == 0x80) {
        --window; // never end the window inside a character's bytes
    }
    std::string head =
        unicode::graphemePrefix(std::string_view(text).substr(0, window), kExcerptCharacters);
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
        text += "[Source " + std::to_string(i + 1) + "] (" + chunk.anchor.badgeTitle() + "):\n" +
                chunk.textContent;
    }
    return text;
}

json::Value number(float value, std::string_view context) {
    char buffer[64];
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

std::string errorExcerpt(std::string text, const std::optional<std::string>& secret) {
    if (secret && !secret->empty()) {
        for (const std::string& form : secretForms(*secret)) {
            const std::string_view mask = kRedacted;
            for (std::size_t at = text.find(form); at != std::string::npos;
                 at = text.find(form, at + mask.size())) {
                text.replace(at, form.size(), mask);
            }
        }
    }
    return capped(std::move(text));
}

std::string readErrorExcerpt(HttpResponseStream& stream, const std::optional<std::string>& secret) {
    std::string text;
    while (auto line = stream.nextLine()) {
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
            reader.finish(payloads);
            more = false;
        }
        for (const std::string& payload : payloads) {
            if (!handle(payload)) {
                return;
            }
        }
        payloads.clear();
    }
}

std::optional<std::string> dataPayload(std::string_view line) {
    std::string trimmed = unicode::trim(line);
    if (!trimmed.starts_with("data:")) {
        return std::nullopt;
    }
    return unicode::trim(std::string_view(trimmed).substr(5));
}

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

AsyncStream<std::string> answerText(AsyncStream<InferenceStreamChunk> chunks,
                                    bool reasoningWhenNoAnswer) {
    struct Seen {
        std::string reasoning;
        bool content = false;
    };
    auto seen = std::make_shared<Seen>();
    using Text = AsyncStream<std::string>;
    return Text::transformed<InferenceStreamChunk>(
        std::move(chunks),
        [seen](InferenceStreamChunk chunk, Text::Output& out) {
            if (const auto* thinking = chunk.asThinking()) {
                seen->reasoning += thinking->text;
            } else if (const auto* content = chunk.asContent()) {
                seen->content = true;
                out.yield(content->text);
            }
        },
        [seen, reasoningWhenNoAnswer](Text::Output& out) {
            if (reasoningWhenNoAnswer && !seen->content && !seen->reasoning.empty()) {
                out.yield(std::move(seen->reasoning));
            }
        });
}

} // namespace kestrova::RunnerSupport
