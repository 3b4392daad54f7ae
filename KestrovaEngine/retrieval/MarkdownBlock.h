// One block of an answer as the renderer draws it: Markdown prose, or a fenced code block.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace kestrova {

class MarkdownBlock {
public:
    struct Prose {
        std::string text; // Markdown, citation links already put in where asked for
        bool operator==(const Prose&) const = default;
    };
    struct CodeBlock {
        std::optional<std::string> language; // the fence's info string; absent when empty
        std::string code;                    // the lines between the fences, joined with "\n"
        bool operator==(const CodeBlock&) const = default;
    };

    static MarkdownBlock prose(std::string text) { return MarkdownBlock(Prose{std::move(text)}); }
    static MarkdownBlock codeBlock(std::optional<std::string> language, std::string code) {
        return MarkdownBlock(CodeBlock{std::move(language), std::move(code)});
    }

    const Prose* asProse() const { return std::get_if<Prose>(&m_value); }
    const CodeBlock* asCodeBlock() const { return std::get_if<CodeBlock>(&m_value); }
    bool operator==(const MarkdownBlock&) const = default;

private:
    explicit MarkdownBlock(std::variant<Prose, CodeBlock> value) : m_value(std::move(value)) {}
    std::variant<Prose, CodeBlock> m_value;
};

} // namespace kestrova
