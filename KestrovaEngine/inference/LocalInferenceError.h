// The embedded engine's failure: its local server cannot be reached, the chat model is not
// installed there, or an answer could not be read. The description is the message; the chat
// run tells the first two apart by kind().
#pragma once

#include <string>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

class LocalInferenceError : public ValueError {
public:
    enum class Kind { serviceUnreachable, modelNotFound, invalidResponse };

    static LocalInferenceError serviceUnreachable(std::string baseURL, std::string message) {
        return LocalInferenceError(Kind::serviceUnreachable, std::move(baseURL),
                                   std::move(message));
    }
    static LocalInferenceError modelNotFound(std::string modelTag, std::string message) {
        return LocalInferenceError(Kind::modelNotFound, std::move(modelTag), std::move(message));
    }
    static LocalInferenceError invalidResponse(std::string message) {
        return LocalInferenceError(Kind::invalidResponse, {}, std::move(message));
    }

    Kind kind() const { return m_kind; }
    // The base address (serviceUnreachable) or the model tag (modelNotFound); empty otherwise.
    const std::string& subject() const { return m_subject; }
    const std::string& message() const { return errorDescription(); }

    bool operator==(const LocalInferenceError& other) const {
        return m_kind == other.m_kind && m_subject == other.m_subject &&
               message() == other.message();
    }

private:
    LocalInferenceError(Kind kind, std::string subject, std::string message)
        : ValueError(std::move(message)), m_kind(kind), m_subject(std::move(subject)) {}

    Kind m_kind;
    std::string m_subject;
};

} // namespace kestrova
