// The edges of an import: which files can be imported and with which icon, the expansion of
// picked or dropped items (files and folders) into the ordered list of importable files, and
// the plain text of the file types that have no parser of their own.
// Thread rules: stateless; every function may run on any thread at once.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct DocumentImportSupport {
    // The sixteen importable lower-case extensions: pdf docx xlsx pptx md markdown epub txt rtf
    // rtfd html htm csv tsv json log.
    static const std::set<std::string>& supportedExtensions();

    // True when the lower-cased extension of the last path component is supported.
    static bool isSupportedFile(const std::filesystem::path& file);

    // The symbol-icon name the views show for a file type (an extension, any case).
    static std::string sfSymbolName(std::string_view fileType);

    // The importable files of the given items, in the user's order: a folder is replaced by its
    // importable files (walked recursively; hidden items skipped; packages and .rtfd bundles
    // taken as files, never entered; directory links not followed), sorted by path as the file
    // browser lists names (case-insensitive, digit runs by value), and every path appears once,
    // at its first position. Paths are absolute with dot segments removed. Never fails.
    static std::vector<std::filesystem::path>
    collectImportableURLs(const std::vector<std::filesystem::path>& items);

    // The text of a plain or rich text file by its extension: RTF through the RTF reader, an
    // RTFD bundle through its TXT.rtf, HTML as its visible text (read as UTF-8); rich text is
    // trimmed, and when it is blank or unreadable the file is read as plain text: strict UTF-8,
    // else a detected charset, else empty text. Plain text is returned untrimmed. Never fails.
    static std::string extractPlainText(const std::filesystem::path& file);

    // The lower-cased extension without its dot ("" when there is none), as every part of the
    // import compares file types.
    static std::string lowercasedExtension(const std::filesystem::path& file);
};

} // namespace kestrova
