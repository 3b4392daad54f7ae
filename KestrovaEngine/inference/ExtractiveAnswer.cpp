/*
 * Builds an answer out of sentences copied from the passages and streams it in word-sized pieces.
 * composeAnswer takes the last user message and chooses between a summary, an explanation and a
 * scored pick of sentences; all three draw on extractSubstantiveSentences and cite passages by
 * position. streamExtractiveFallback composes the whole text first, then cuts it at spaces and
 * yields it piece by piece, watching for cancellation and stop sequences. The only shared state is
 * the compiled line pattern, which is never changed after its creation.
 */
#include "KestrovaEngine/inference/ExtractiveAnswer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include <unicode/regex.h>

#include "KestrovaEngine/platform/TextWords.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::extractive {
namespace {

// Entries must be lower case, because they are erased from a set of lower-cased words.
constexpr std::array<std::string_view, 29> kStopWords = {
    "what", "is",   "the",  "in",   "of", "and", "a",    "an",   "to", "for",
    "how",  "why",  "who",  "does", "do", "can", "are",  "tell", "me", "about",
    "with", "this", "that", "it",   "on", "by",  "from", "i",    "you"};
// Matched as substrings of the lower-cased question, so "summar" covers both "summary" and
// "summarize", and "brief" also fires on "briefly".
constexpr std::array<std::string_view, 7> kSummaryMarkers = {
    "summar", "overview", "tl;dr", "tldr", "digest", "brief", "synopsis"};
constexpr std::array<std::string_view, 4> kExplanationMarkers = {
    "what this mean", "what does this mean", "explain", "what is this"};

// Compiled once per process and shared read-only; each call makes its own matcher.
const icu::RegexPattern* numberedLinePattern() {
    // The static is initialised once even when several threads arrive together. A failed
    // compilation is kept as null, and isNumberedLine then answers false for every line.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8("^\\d+[\\.\\s\\)]+[A-Z]"), 0, parseError, status));
        return U_FAILURE(status) ? nullptr : std::move(p);
    }();
    return pattern.get();
}

bool isNumberedLine(std::string_view line) {
    const icu::RegexPattern* pattern = numberedLinePattern();
    if (!pattern) {
        return false;
    }
    // The matcher refers to this string without copying it, so the string has to outlive the
    // matcher.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(line.data(), static_cast<int32_t>(line.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status)) {
        return false;
    }
    bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

bool endsWithSentenceMark(std::string_view line) {
    return !line.empty() && (line.back() == '.' || line.back() == '!' || line.back() == '?');
}

// The marks themselves are dropped, and a mark at the end leaves an empty last piece: "Done."
// gives "Done" and "". Dots inside numbers split too, so "3.5" becomes "3" and "5". The caller
// filters out short pieces.
std::vector<std::string_view> splitAtMarks(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The index runs one past the last character so that the text after the final mark is also
    // pushed.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '.' || line[i] == '!' || line[i] == '?') {
            pieces.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

// There is always at least one line: an empty text gives one empty line, and a trailing line feed
// adds an empty last one.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// Searches from the newest message backwards, so earlier questions are ignored. Without a user
// message the query is empty.
std::string queryOf(const std::vector<ChatMessage>& messages) {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->role == ChatMessage::Role::user) {
            return it->content;
        }
    }
    return {};
}

std::set<std::string> wordSet(std::string_view lowered) {
    std::set<std::string> set;
    for (std::string_view w : words::splitLettersAndNumbers(lowered)) {
        set.emplace(w);
    }
    return set;
}

std::string citation(std::size_t index) {
    return " [" + std::to_string(index + 1) + "].";
}

std::string noInformation(std::string_view query) {
    return "The reference documents do not contain information to answer '" + std::string(query) +
           "'.";
}

// Bullets of the first `limit` passages that have a sentence, numbered by passage position.
std::vector<std::string> bullets(const std::vector<DocumentChunk>& chunks, std::size_t limit) {
    std::vector<std::string> out;
    // The limit counts passages looked at, not bullets made. With limit 3 and a second passage
    // that has no sentences, the result is two bullets citing [1] and [3].
    for (std::size_t i = 0; i < chunks.size() && i < limit; ++i) {
        auto sentences = extractSubstantiveSentences(chunks[i].textContent);
        if (!sentences.empty()) {
            out.push_back("\u2022 " + sentences.front() + citation(i));
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

// `passage` is the zero-based position that citation() raises by one; `score` is the number of
// distinct query terms found in the sentence.
struct Candidate {
    std::string sentence;
    std::size_t passage;
    std::size_t score;
};

// Ranks the sentences of all passages by how many query terms they contain and joins the best two.
// `chunks` must not be empty, because the fallback reads its front; composeAnswer returns earlier
// in that case.
std::string scoredAnswer(const std::vector<DocumentChunk>& chunks,
                         const std::set<std::string>& terms, std::string_view query) {
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        for (std::string& sentence : extractSubstantiveSentences(chunks[i].textContent)) {
            auto sentenceWords = wordSet(unicode::lowercased(sentence));
            // Terms are compared as whole words and counted once each, so repeating a term in a
            // sentence does not raise its score, and "engine" does not match "engines".
            std::size_t score = static_cast<std::size_t>(
                std::count_if(terms.begin(), terms.end(),
                              [&](const std::string& t) { return sentenceWords.count(t) > 0; }));
            if (score >= 1) {
                candidates.push_back({std::move(sentence), i, score});
            }
        }
    }
    // Stability keeps equal scores in passage and sentence order: scores 1, 2, 2 put the second
    // sentence first and the third next.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<std::string> parts;
    if (!candidates.empty()) {
        for (std::size_t k = 0; k < candidates.size() && k < 2; ++k) {
            parts.push_back(candidates[k].sentence + citation(candidates[k].passage));
        }
        return joined(parts, " ");
    }
    // No sentence shares a term with the question, so the opening sentences of the first passage
    // stand in.
    auto first = extractSubstantiveSentences(chunks.front().textContent);
    if (first.empty()) {
        return noInformation(query);
    }
    for (std::size_t k = 0; k < first.size() && k < 2; ++k) {
        parts.push_back(first[k] + " [1].");
    }
    return joined(parts, " ");
}

// Sleeps 1 ms unless the stream is cancelled first.
void pause(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is constantly false, so the wait ends only on the timeout or on a stop
    // request, which this overload listens for through the token.
    wake.wait_for(lock, stop, std::chrono::milliseconds(1), [] { return false; });
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

} // namespace

std::vector<std::string> extractSubstantiveSentences(std::string_view text) {
    std::vector<std::string> result;
    auto lines = splitLines(text);
    for (std::string_view rawLine : lines) {
        std::string line = unicode::trim(rawLine);
        if (line.empty()) {
            continue;
        }
        std::size_t wordCount = words::splitAtSpaces(line).size();
        // Short numbered lines such as "2. Safety rules" are treated as headings and dropped, even
        // with a closing mark. Other lines pass with six words, or with fewer if they end in a
        // sentence mark.
        bool considered =
            isNumberedLine(line) ? wordCount >= 9 : (wordCount >= 6 || endsWithSentenceMark(line));
        if (!considered) {
            continue;
        }
        bool yielded = false;
        for (std::string_view piece : splitAtMarks(line)) {
            std::string sentence = unicode::trim(piece);
            // In "Dr. Lee approved the new design." the piece "Dr" is too short, while "Lee
            // approved the new design" has 27 characters and 5 words and is kept.
            if (unicode::graphemeCount(sentence) >= 18 &&
                words::splitAtSpaces(sentence).size() >= 3) {
                result.push_back(std::move(sentence));
                yielded = true;
            }
        }
        // Keeps a line whole when all its pieces are too short: "Stop. Wait. Look both ways." has
        // no piece of 18 characters but is 27 long with 5 words.
        if (!yielded && unicode::graphemeCount(line) >= 20 && wordCount >= 3) {
            result.push_back(line);
        }
    }
    // Last resort for texts made of headings or fragments, with no word rule. The result can still
    // be empty, so callers check for that.
    if (result.empty()) {
        for (std::string_view rawLine : lines) {
            std::string line = unicode::trim(rawLine);
            if (unicode::graphemeCount(line) >= 10) {
                result.push_back(std::move(line));
            }
        }
    }
    return result;
}

std::string composeAnswer(const std::vector<ChatMessage>& messages,
                          const std::vector<DocumentChunk>& contextChunks) {
    std::string query = queryOf(messages);
    if (contextChunks.empty()) {
        return noInformation(query);
    }
    std::string normalized = unicode::lowercased(unicode::trim(query));
    std::set<std::string> terms = wordSet(normalized);
    // A question made of stop words alone, such as "Who are you", ends with no terms and is
    // answered with bullets below.
    for (std::string_view stop : kStopWords) {
        terms.erase(std::string(stop));
    }
    bool summary = std::any_of(kSummaryMarkers.begin(), kSummaryMarkers.end(),
                               [&](std::string_view m) { return contains(normalized, m); });
    bool explanation = std::any_of(kExplanationMarkers.begin(), kExplanationMarkers.end(),
                                   [&](std::string_view m) { return contains(normalized, m); }) ||
                       normalized == "what" || normalized == "why" || normalized == "how";
    // Summary is tested before explanation, so "Explain the overview" gets a summary.
    if (summary) {
        auto list = bullets(contextChunks, 4);
        return list.empty()
                   ? "The document does not contain enough text to summarize."
                   : "Here is a summary based on the documents:\n\n" + joined(list, "\n\n");
    }
    if (explanation || terms.empty()) {
        auto list = bullets(contextChunks, 3);
        return list.empty()
                   ? "The document does not contain enough context to explain '" + query + "'."
                   : "Key details from the referenced document:\n\n" + joined(list, "\n\n");
    }
    return scoredAnswer(contextChunks, terms, query);
}

void streamExtractiveFallback(const std::vector<ChatMessage>& messages,
                              const std::vector<DocumentChunk>& contextChunks,
                              const InferenceParameters& parameters,
                              AsyncStream<InferenceStreamChunk>::Continuation& continuation) {
    std::string answer = composeAnswer(messages, contextChunks);
    // Pieces keep empty ones (two spaces in a row); every piece after the first carries the
    // space in front, so the pieces join back to the answer.
    std::vector<std::string> pieces;
    // For "a  b" with two spaces the pieces are "a", " " and " b".
    std::size_t start = 0;
    while (true) {
        std::size_t end = answer.find(' ', start);
        std::string piece = answer.substr(start, end == std::string::npos ? end : end - start);
        pieces.push_back(pieces.empty() ? piece : " " + piece);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // Zero or a negative maxTokens means no limit; testing the sign first keeps a negative value
    // from becoming a huge size in the cast.
    if (parameters.maxTokens > 0 &&
        static_cast<std::size_t>(parameters.maxTokens) < pieces.size()) {
        pieces.resize(static_cast<std::size_t>(parameters.maxTokens));
    }
    std::stop_token stop = continuation.stopToken();
    std::string streamed;
    for (const std::string& piece : pieces) {
        if (stop.stop_requested()) {
            throw CancellationError();
        }
        // The check covers everything streamed plus the next piece, so a stop sequence may span
        // pieces. With "the doc" as stop sequence, "in the documents" streams "in the" and ends
        // before " documents".
        std::string candidate = streamed + piece;
        bool hitStop =
            std::any_of(parameters.stopSequences.begin(), parameters.stopSequences.end(),
                        [&](const std::string& s) { return !s.empty() && contains(candidate, s); });
        if (hitStop) {
            break;
        }
        streamed = std::move(candidate);
        continuation.yield(InferenceStreamChunk::content(piece));
        pause(stop);
    }
    // Reached after the full answer, a maxTokens cut or a stop sequence alike, so the reason is
    // `stop` in each case.
    continuation.yield(InferenceStreamChunk::finished(StreamFinishReason::stop));
    continuation.finish();
}

} // namespace kestrova::extractive
