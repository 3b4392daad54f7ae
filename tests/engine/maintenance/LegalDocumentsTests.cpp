#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "KestrovaEngine/maintenance/LegalDocuments.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

TEST(LegalDocuments, FilesInTheShareFolderReplaceTheBuiltInTexts) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // absent: no file
        std::optional<std::string> shown; // absent: the built-in text
    };
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"blank", std::string(" \n\t\n"), std::nullopt},
        {"empty", std::string(), std::nullopt},
        {"not UTF-8", std::string("# Policy\n\xC3\x28 broken"), std::nullopt},
        {"padded", std::string("\n\n# Ours\n\nSecond paragraph.\n\n  "),
         std::string("# Ours\n\nSecond paragraph.")},
    };
    test::TempDir dir;
    LegalTextSource source{dir.path(), "help@example.org"};
    LegalTextSource builtInOnly{std::nullopt, "help@example.org"};
    for (const Case& c : cases) {
        std::filesystem::remove(dir.file("PRIVACY.md"));
        std::filesystem::remove(dir.file("TERMS.md"));
        if (c.file) {
            dir.write("PRIVACY.md", *c.file);
            dir.write("TERMS.md", *c.file);
        }
        EXPECT_EQ(LegalDocuments::privacyPolicyMarkdown(source),
                  c.shown.value_or(LegalDocuments::privacyPolicyMarkdown(builtInOnly)))
            << c.name;
        EXPECT_EQ(LegalDocuments::termsOfUseMarkdown(source),
                  c.shown.value_or(LegalDocuments::termsOfUseMarkdown(builtInOnly)))
            << c.name;
    }
}

TEST(LegalDocuments, EveryAccessReadsTheFileAgain) {
    test::TempDir dir;
    LegalTextSource source{dir.path(), "help@example.org"};
    dir.write("TERMS.md", "# First wording");
    EXPECT_EQ(LegalDocuments::termsOfUseMarkdown(source), "# First wording");
    dir.write("TERMS.md", "# Second wording");
    EXPECT_EQ(LegalDocuments::termsOfUseMarkdown(source), "# Second wording");
    std::filesystem::remove(dir.file("TERMS.md"));
    EXPECT_TRUE(
        LegalDocuments::termsOfUseMarkdown(source).starts_with("# Vantorel Terms of Use\n"));
}

// The sheet renders the texts line by line: a title, section headings, bullets, empty lines and
// plain lines only, and the support address filled in.
TEST(LegalDocuments, BuiltInTextsKeepTheRenderedLineForms) {
    LegalTextSource source{std::nullopt, "help@example.org"};
    struct Case {
        std::string text;
        const char* title;
        int sections;
    };
    const Case cases[] = {
        {LegalDocuments::privacyPolicyMarkdown(source), "# Vantorel Privacy Policy", 7},
        {LegalDocuments::termsOfUseMarkdown(source), "# Vantorel Terms of Use", 5},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            c.text.starts_with(std::string(c.title) + "\n\n**Effective Date:** November 2026\n\n"));
        EXPECT_NE(c.text.find("**Torvik Inc.** at help@example.org."), std::string::npos);
        EXPECT_EQ(c.text.find("{{"), std::string::npos);
        EXPECT_EQ(c.text.find("Mac"), std::string::npos);
        int sections = 0;
        std::size_t start = 0;
        while (start < c.text.size()) {
            std::size_t end = c.text.find('\n', start);
            std::string line = c.text.substr(start, end == std::string::npos ? end : end - start);
            start = end == std::string::npos ? c.text.size() : end + 1;
            if (line.starts_with("## ")) {
                ++sections;
                EXPECT_TRUE(line.starts_with("## " + std::to_string(sections) + ". ")) << line;
            }
            EXPECT_FALSE(line.starts_with(" ") || line.starts_with("* ") ||
                         line.starts_with("```") || line.starts_with("### "))
                << line;
        }
        EXPECT_EQ(sections, c.sections) << c.title;
    }
}

} // namespace
} // namespace kestrova
