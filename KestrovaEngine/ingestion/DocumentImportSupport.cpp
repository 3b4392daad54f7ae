/*
 * Turns dropped files and folders into an ordered list of importable files, and reads the text of
 * simple formats. Collecting first brings each path into one standard form, then either walks a
 * folder or adds the item itself; both ways end in addOnce(), which filters by extension and drops
 * repeats through a set shared by the whole call. Text extraction tries the reader for the file's
 * format first and falls back to decoding the raw bytes. File system errors are not thrown by
 * these checks but lead to skipped items or an empty text.
 */
#include "KestrovaEngine/ingestion/DocumentImportSupport.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <unicode/coll.h>

#include "KestrovaEngine/ingestion/FileContents.h"
#include "KestrovaEngine/ingestion/HTMLTextExtractor.h"
#include "KestrovaEngine/ingestion/RTFTextReader.h"
#include "KestrovaEngine/platform/TextEncoding.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace fs = std::filesystem;
namespace {

// What the walk asks of every item at once. A failed request reads as all false.
struct ItemProperties {
    bool isDirectory = false;
    bool isPackage = false;
    bool isHidden = false;
};

// This platform has no package flag: a directory counts as one document when its extension
// is one of the document-bundle and application-bundle types.
bool isPackageExtension(const std::string& extension) {
    static const std::set<std::string> kPackages = {"rtfd",   "pages",     "numbers", "key", "app",
                                                    "bundle", "framework", "plugin",  "kext"};
    return kPackages.count(extension) != 0;
}

ItemProperties propertiesOf(const fs::path& path) {
    ItemProperties p;
    std::error_code ec;
    // Follows links, so a link to a folder reads as a directory here.
    fs::file_status status = fs::status(path, ec);
    if (ec) {
        return p;
    }
    p.isDirectory = fs::is_directory(status);
    p.isPackage =
        p.isDirectory && isPackageExtension(DocumentImportSupport::lowercasedExtension(path));
    std::string name = path.filename().string();
    p.isHidden = !name.empty() && name[0] == '.';
    return p;
}

// Absolute, without dot segments and without a trailing separator.
fs::path standardised(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    fs::path normal = absolute.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

void addOnce(const fs::path& path, std::unordered_set<std::string>& seen,
             std::vector<fs::path>& result) {
    // The extension is tested first, so unsupported paths never enter `seen`; insert() reports
    // false for a path already there.
    if (DocumentImportSupport::isSupportedFile(path) && seen.insert(path.string()).second) {
        result.push_back(path);
    }
}

// Orders paths as the file browser lists names: numeric runs by value, case ignored, in the
// user's locale. Equal paths keep the order they were found in.
void sortLikeFileBrowser(std::vector<fs::path>& paths) {
    // The C and POSIX locales map to ICU's en_US_POSIX, whose collation orders by code point
    // (capitals first); a file browser there still lists names in the root order.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") {
        locale = icu::Locale::getRoot();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        // Without a collator the paths are still put in a fixed order, that of path comparison.
        std::stable_sort(paths.begin(), paths.end());
        return;
    }
    // Digit runs compare as numbers, so "page 2" comes before "page 10".
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // Secondary strength ignores case but still tells accents apart: "Report" and "report" tie,
    // and the stable sort leaves them as found.
    collator->setStrength(icu::Collator::SECONDARY);
    std::stable_sort(paths.begin(), paths.end(), [&](const fs::path& a, const fs::path& b) {
        UErrorCode s = U_ZERO_ERROR;
        const std::string& x = a.native();
        const std::string& y = b.native();
        return collator->compareUTF8(icu::StringPiece(x.data(), static_cast<int32_t>(x.size())),
                                     icu::StringPiece(y.data(), static_cast<int32_t>(y.size())),
                                     s) == UCOL_LESS;
    });
}

void walkFolder(const fs::path& folder, std::unordered_set<std::string>& seen,
                std::vector<fs::path>& result) {
    std::vector<fs::path> found;
    std::error_code ec;
    // Directory links are not followed (the iterator's default), and unreadable folders below
    // are passed over.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An error during the walk ends the loop, and what was found until then is still sorted and
    // added.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        std::error_code typeError;
        bool isLink = entry.is_symlink(typeError);
        ItemProperties p = propertiesOf(entry.path());
        if (p.isHidden) {
            // Skipping the entry alone would not be enough: the iterator would still descend into
            // a hidden folder.
            it.disable_recursion_pending();
            continue;
        }
        if (p.isDirectory) {
            if (p.isPackage) {
                it.disable_recursion_pending();
                // Since propertiesOf() follows links, a linked package arrives here too and is
                // left out, whereas a link to a plain file is taken below.
                if (!isLink) {
                    found.push_back(standardised(entry.path()));
                }
            }
            continue;
        }
        found.push_back(standardised(entry.path()));
    }
    // Only the files of this one folder are sorted among themselves; items given by the caller
    // keep their own order.
    sortLikeFileBrowser(found);
    for (const fs::path& path : found) {
        addOnce(standardised(path), seen, result);
    }
}

std::optional<std::string> readBytes(const fs::path& file) {
    std::error_code ec;
    // Also turns away directories, so a bundle path yields no bytes.
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return FileContents::read(file);
}

// Rich text counts only when something visible is left after trimming.
std::optional<std::string> visible(std::optional<std::string> text) {
    if (!text) {
        return std::nullopt;
    }
    std::string trimmed = unicode::trim(*text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

std::optional<std::string> readRTF(const fs::path& file) {
    std::optional<std::string> bytes = readBytes(file);
    return bytes ? visible(RTFTextReader::plainText(*bytes)) : std::nullopt;
}

} // namespace

std::string DocumentImportSupport::lowercasedExtension(const fs::path& file) {
    // A path with a trailing separator has no file name: for "Notes.rtfd/" the name is taken from
    // the parent path, giving "rtfd".
    fs::path name = file.has_filename() ? file.filename() : file.parent_path().filename();
    std::string extension = name.extension().string();
    if (!extension.empty() && extension[0] == '.') {
        extension.erase(0, 1);
    }
    return unicode::lowercased(extension);
}

const std::set<std::string>& DocumentImportSupport::supportedExtensions() {
    static const std::set<std::string> kSupported = {
        "pdf", "docx", "xlsx", "pptx", "md",  "markdown", "epub", "txt",
        "rtf", "rtfd", "html", "htm",  "csv", "tsv",      "json", "log"};
    return kSupported;
}

bool DocumentImportSupport::isSupportedFile(const fs::path& file) {
    return supportedExtensions().count(lowercasedExtension(file)) != 0;
}

std::string DocumentImportSupport::sfSymbolName(std::string_view fileType) {
    struct Row {
        std::vector<std::string> types;
        const char* icon;
    };
    static const std::vector<Row> kRows = {
        {{"pdf", "rtf", "rtfd"}, "doc.richtext"},
        {{"docx", "doc"}, "doc.text"},
        {{"xlsx", "xls", "csv", "tsv"}, "tablecells"},
        {{"pptx", "ppt"}, "rectangle.split.3x3"},
        {{"md", "markdown"}, "text.badge.checkmark"},
        {{"epub"}, "book.closed"},
        {{"html", "htm"}, "globe"},
        {{"json"}, "curlybraces"},
    };
    // Matched without a leading dot and in any case, so "PDF" finds the first row; a type in no
    // row gets the plain "doc" icon.
    std::string type = unicode::lowercased(fileType);
    for (const Row& row : kRows) {
        if (std::find(row.types.begin(), row.types.end(), type) != row.types.end()) {
            return row.icon;
        }
    }
    return "doc";
}

std::vector<fs::path>
DocumentImportSupport::collectImportableURLs(const std::vector<fs::path>& items) {
    std::vector<fs::path> result;
    std::unordered_set<std::string> seen;
    for (const fs::path& item : items) {
        fs::path path = standardised(item);
        ItemProperties p = propertiesOf(path);
        std::string name = path.filename().string();
        // The name is tested again because a failed status request leaves isHidden false.
        if (p.isHidden || (!name.empty() && name[0] == '.')) {
            continue;
        }
        if (p.isDirectory && !p.isPackage && lowercasedExtension(path) != "rtfd") {
            walkFolder(path, seen, result);
            continue;
        }
        // Packages arrive here as single items, and the extension filter decides: an rtfd bundle
        // is kept, an app bundle is not.
        addOnce(standardised(path), seen, result);
    }
    return result;
}

std::string DocumentImportSupport::extractPlainText(const fs::path& file) {
    std::string extension = lowercasedExtension(file);
    if (extension == "rtf") {
        if (std::optional<std::string> text = readRTF(file)) {
            return *text;
        }
    } else if (extension == "rtfd") {
        // The bundle's text lives in its TXT.rtf; its attachments carry no text of their own.
        if (std::optional<std::string> text = readRTF(file / "TXT.rtf")) {
            return *text;
        }
    } else if (extension == "html" || extension == "htm") {
        std::optional<std::string> bytes = readBytes(file);
        if (bytes) {
            if (std::optional<std::string> text = visible(HTMLTextExtractor::visibleText(*bytes))) {
                return *text;
            }
        }
    }
    // Reached by plain formats, and also by RTF or HTML files whose reader left nothing visible;
    // those then give their raw source as text. An rtfd bundle is a directory, so it ends with an
    // empty text.
    std::optional<std::string> bytes = readBytes(file);
    if (!bytes) {
        return {};
    }
    // Valid UTF-8 is accepted before any detection, so the encoding is guessed only for bytes that
    // cannot be UTF-8.
    if (encoding::isValidUtf8(*bytes)) {
        encoding::dropByteOrderMark(*bytes);
        return std::move(*bytes);
    }
    if (std::optional<std::string> text = encoding::decodeDetected(*bytes)) {
        return std::move(*text);
    }
    // Bytes that cannot be decoded give the same empty text as an unreadable file, so callers
    // cannot tell the two apart.
    return {};
}

} // namespace kestrova
