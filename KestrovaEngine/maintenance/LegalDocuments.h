// The privacy policy and terms of use, as restricted Markdown the application renders line by
// line. A "PRIVACY.md" or "TERMS.md" in the installed share folder replaces the built-in text,
// so the published wording can change without a new build; it is read again on every access.
//
// Thread rules: stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct LegalTextSource {
    // The folder holding PRIVACY.md and TERMS.md; absent: only the built-in texts.
    std::optional<std::filesystem::path> shareFolder;
    // The maker's support address, a setting of the application's build.
    std::string supportAddress;
};

namespace LegalDocuments {

std::string privacyPolicyMarkdown(const LegalTextSource& source);
std::string termsOfUseMarkdown(const LegalTextSource& source);

// "<name>.md" in the folder, trimmed; absent when it is missing, unreadable, not UTF-8 or blank.
std::optional<std::string> loadBundledMarkdown(const std::filesystem::path& shareFolder,
                                               std::string_view name);

// "<prefix>/share/vantorel" for the running executable in "<prefix>/bin" (the build tree lays
// its files out the same way); absent when the executable's path cannot be told.
std::optional<std::filesystem::path> installedShareFolder();

} // namespace LegalDocuments
} // namespace kestrova
