#include "KestrovaEngine/maintenance/LegalDocuments.h"

#include <fstream>
#include <iterator>

#include "KestrovaEngine/maintenance/LegalTexts.h"
#include "KestrovaEngine/platform/TextEncoding.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::LegalDocuments {
namespace {

std::string withSupportAddress(std::string_view text, const std::string& address) {
    static constexpr std::string_view marker = "{{SUPPORT_ADDRESS}}";
    std::string out(text);
    for (std::size_t at = out.find(marker); at != std::string::npos;
         at = out.find(marker, at + address.size())) {
        out.replace(at, marker.size(), address);
    }
    return out;
}

std::string documentText(const LegalTextSource& source, std::string_view name,
                         std::string_view builtIn) {
    if (source.shareFolder) {
        if (auto bundled = loadBundledMarkdown(*source.shareFolder, name)) {
            return *bundled;
        }
    }
    return withSupportAddress(builtIn, source.supportAddress);
}

} // namespace

std::optional<std::string> loadBundledMarkdown(const std::filesystem::path& shareFolder,
                                               std::string_view name) {
    std::ifstream in(shareFolder / (std::string(name) + ".md"), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !encoding::isValidUtf8(bytes)) {
        return std::nullopt;
    }
    encoding::dropByteOrderMark(bytes);
    std::string trimmed = unicode::trim(bytes);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

std::string privacyPolicyMarkdown(const LegalTextSource& source) {
    return documentText(source, "PRIVACY", builtInPrivacyPolicy);
}

std::string termsOfUseMarkdown(const LegalTextSource& source) {
    return documentText(source, "TERMS", builtInTermsOfUse);
}

std::optional<std::filesystem::path> installedShareFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) {
        return std::nullopt;
    }
    return (executable.parent_path().parent_path() / "share" / "vantorel").lexically_normal();
}

} // namespace kestrova::LegalDocuments
