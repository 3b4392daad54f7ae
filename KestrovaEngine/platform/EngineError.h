// The engine's error object: a domain (the raising class's name), a small integer code and a
// readable description, as storage, the network back ends and the Ollama manager raise them.
// Value errors (one enumeration per component) derive from ValueError instead.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kestrova {

class EngineError : public std::exception {
public:
    EngineError(std::string domain, std::int64_t code, std::string description)
        : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)) {}

    const std::string& domain() const noexcept { return m_domain; }
    std::int64_t code() const noexcept { return m_code; }
    // The localized description: the text the application shows.
    const std::string& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::string m_domain;
    std::int64_t m_code;
    std::string m_description;
};

// Base of the components' value errors (PDFParserError, ZipArchiveError, ...): each is an
// exception type over its own enum class whose errorDescription() is the user-facing text.
class ValueError : public std::exception {
public:
    explicit ValueError(std::string description) : m_description(std::move(description)) {}
    const std::string& errorDescription() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::string m_description;
};

// Thrown where a long operation notices that it was cancelled.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

// The description of any exception, for callers that show failures as text.
std::string describeException(std::exception_ptr error);

} // namespace kestrova
