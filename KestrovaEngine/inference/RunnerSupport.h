// What the two network runners share: the system text with its numbered passages, the JSON
// form of request numbers, the API key as sent, and the short excerpt of a failed answer's body
// that their error texts quote, with the API key masked in it.
//
// Thread rules: pure functions, except readErrorExcerpt() and readEventPayloads(), which read
// the given stream.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/Json.h"

namespace kestrova::RunnerSupport {

// The assistant's built-in instructions, five lines without a final line break.
const std::string& builtInSystemPrompt();

// The request's system prompt (the built-in one when absent; an empty one stays empty),
// followed, when there are passages, by "\n\nRelevant Context Passages:\n" and each passage as
// "[Source n] (anchor label):\n" + text, joined by empty lines.
std::string systemText(const InferenceParameters& parameters,
                       const std::vector<DocumentChunk>& contextChunks);

// A 32-bit float as the JSON number of its shortest decimal form (0.2f is written 0.2).
// Throws json::JsonError for NaN or an infinity.
json::Value number(float value, std::string_view context);

// The key trimmed; absent when absent or blank.
std::optional<std::string> usableKey(const std::optional<std::string>& key);

// A text from the server (an error body, an error event's message) as an error text quotes
// it: `secret` (the API key) replaced by "[redacted]" wherever the server echoed it, as sent,
// with JSON escapes or percent-encoded, in any mix (maskEchoedKey); then cut to its first 400 characters, followed by "…" when
// anything was cut. Error texts are shown and exported, so neither a key nor an unbounded body
// may reach one.
std::string errorExcerpt(std::string text, const std::optional<std::string>& secret);

// The body of a failed answer as its error text quotes it: its lines joined without
// separators, reading no further than the first line that takes the text past 400 characters,
// then passed through errorExcerpt().
std::string readErrorExcerpt(HttpResponseStream& stream, const std::optional<std::string>& secret);

// Passes an answer whose status is from 200 to 299. Otherwise throws EngineError of `domain`
// with `code` (the status itself when absent) and `prefix` + "HTTP " + status, followed by ": "
// and readErrorExcerpt() when the body is not empty.
void requireSuccess(HttpResponseStream& stream, const std::optional<std::string>& secret,
                    const char* domain, std::string_view prefix, std::optional<std::int64_t> code);

// What one event of a streamed chat answer carries, once a provider's JSON is decoded.
struct ChatStreamEvent {
    bool last = false; // the provider's end-of-answer event: nothing after it is read
    std::optional<std::string> thinking;
    std::optional<std::string> content;
    std::optional<StreamFinishReason> finishReason;
};

// Reads the event-stream body of `stream` and hands each data payload to `handle` in order,
// until `handle` answers false or the body ends. Throws what reading the stream throws.
void readEventPayloads(HttpResponseStream& stream,
                       const std::function<bool(const std::string& payload)>& handle);

// The rest of a server-sent-events line after "data:", both trimmed; absent for any other line
// (blank lines, comments, event names).
std::optional<std::string> dataPayload(std::string_view line);

// Lenient member reads: the text, or null when the member is missing or not a text.
const std::string* textMember(const json::Value& object, const char* key);
// True for a list whose every element is an object (an empty list too).
bool isListOfObjects(const json::Value& value);

// The "id" texts of the objects in a model list's "data", in server order; empty for a body that
// is not JSON, not an object, or has no list of objects under "data".
std::vector<std::string> modelIds(std::string_view body);

} // namespace kestrova::RunnerSupport
