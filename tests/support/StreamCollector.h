// Reads a whole AsyncStream in a test: every element in order and the error that ended it.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/platform/AsyncStream.h"
#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova::test {

template <typename T> struct Collected {
    std::vector<T> elements;
    std::exception_ptr error;

    // The EngineError that ended the stream; fails the test (and throws) when it ended otherwise.
    EngineError engineError() const {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const EngineError& e) {
            return e;
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("the stream ended with another error: ") +
                                     e.what());
        }
        throw std::runtime_error("the stream ended without an error");
    }
};

template <typename T> Collected<T> collect(AsyncStream<T> stream) {
    Collected<T> out;
    try {
        while (auto element = stream.next()) {
            out.elements.push_back(std::move(*element));
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// The chunks as readable text: "T:plan", "C:answer", "F:length".
inline std::vector<std::string> describe(const std::vector<InferenceStreamChunk>& chunks) {
    std::vector<std::string> out;
    for (const auto& chunk : chunks) {
        if (const auto* t = chunk.asThinking()) {
            out.push_back("T:" + t->text);
        } else if (const auto* c = chunk.asContent()) {
            out.push_back("C:" + c->text);
        } else if (const auto* f = chunk.asFinished()) {
            out.push_back("F:" + std::string(rawValue(f->reason)));
        }
    }
    return out;
}

} // namespace kestrova::test
