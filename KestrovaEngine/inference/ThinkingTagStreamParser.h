// Splits answer text that streams in arbitrary fragments into reasoning and answer pieces at
// the tags "<think>" and "</think>", holding back a trailing piece that could be the start of
// the tag it is waiting for. Positions are user-perceived characters: a tag counts only where it
// begins and ends on a character boundary, and nothing it holds back cuts a character in two.
//
// Thread rules: a plain value; one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceTypes.h"

namespace kestrova {

class ThinkingTagStreamParser {
public:
    ThinkingTagStreamParser() = default;

    // The thinking and content chunks the fragment completes, in text order (never finished).
    std::vector<InferenceStreamChunk> feed(const std::string& fragment);
    // What is still held, as at most one chunk (thinking when a think block is open).
    std::vector<InferenceStreamChunk> finish();

private:
    void emit(std::vector<InferenceStreamChunk>& out, std::string text) const;

    std::string m_buffer;
    bool m_inThinkBlock = false;
};

} // namespace kestrova
