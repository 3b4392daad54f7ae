// The answer the embedded engine gives from the retrieved passages alone when its local server
// cannot answer: cited sentences picked by the question's wording, streamed word by word as if
// a model were typing.
// Thread-safe: pure functions; the streaming touches only the stream it is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/platform/AsyncStream.h"

namespace kestrova::extractive {

// The substantive sentences of a passage text, in order (see the three line kinds in the
// source); every sufficiently long line when none qualifies.
std::vector<std::string> extractSubstantiveSentences(std::string_view text);

// The whole answer text for the last user message over the passages (cited by position + 1).
std::string composeAnswer(const std::vector<ChatMessage>& messages,
                          const std::vector<DocumentChunk>& contextChunks);

// Streams the composed answer into `continuation` as content pieces (one word each, with the
// space in front), honouring maxTokens as a piece limit and the stop sequences, pausing 1 ms
// after each piece; then yields finished(stop) and finishes the stream. Throws
// CancellationError when the stream's stop token is requested before a piece or during a
// pause (the pieces already yielded stay, no finished follows).
void streamExtractiveFallback(const std::vector<ChatMessage>& messages,
                              const std::vector<DocumentChunk>& contextChunks,
                              const InferenceParameters& parameters,
                              AsyncStream<InferenceStreamChunk>::Continuation& continuation);

} // namespace kestrova::extractive
