#include "KestrovaApp/viewer/RichTextSource.h"

#include "KestrovaEngine/ingestion/DocxFormattedTextReader.h"
#include "KestrovaEngine/ingestion/FileContents.h"
#include "KestrovaEngine/ingestion/HTMLNestingFlattener.h"
#include "KestrovaEngine/ingestion/RTFFormattedTextReader.h"
#include "KestrovaEngine/platform/TextEncoding.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace vantorel {

std::optional<RichTextFormat> richTextFormat(const QString& fileType) {
    const QString type = fileType.toLower();
    if (type == QLatin1String("docx")) {
        return RichTextFormat::Docx;
    }
    if (type == QLatin1String("rtf") || type == QLatin1String("rtfd")) {
        return RichTextFormat::Rtf;
    }
    if (type == QLatin1String("html") || type == QLatin1String("htm")) {
        return RichTextFormat::Html;
    }
    return std::nullopt;
}

std::string decodeHtmlBytes(const std::string& bytes) {
    std::string text;
    if (kestrova::encoding::isValidUtf8(bytes)) {
        text = bytes;
    } else if (auto detected = kestrova::encoding::decodeDetected(bytes)) {
        text = std::move(*detected);
    } else {
        text = kestrova::encoding::latin1ToUtf8(bytes);
    }
    kestrova::encoding::dropByteOrderMark(text);
    return text;
}

std::optional<RichTextSource> readRichTextSource(const std::filesystem::path& file,
                                                 RichTextFormat format) {
    try {
        switch (format) {
        case RichTextFormat::Docx:
            return RichTextSource(kestrova::DocxFormattedTextReader::read(file));
        case RichTextFormat::Rtf: {
            // An RTFD bundle keeps its text in TXT.rtf; its attachments are not shown.
            std::error_code error;
            const auto bytes = kestrova::FileContents::read(
                std::filesystem::is_directory(file, error) ? file / "TXT.rtf" : file);
            if (!bytes) {
                return std::nullopt;
            }
            auto document = kestrova::RTFFormattedTextReader::read(*bytes);
            if (!document) {
                return std::nullopt;
            }
            return RichTextSource(std::move(*document));
        }
        case RichTextFormat::Html: {
            const auto bytes = kestrova::FileContents::read(file);
            if (!bytes) {
                return std::nullopt;
            }
            // Nesting past the bound would hold the rich-text parser for minutes.
            return RichTextSource(HtmlMarkup{QString::fromStdString(
                kestrova::HTMLNestingFlattener::flattened(decodeHtmlBytes(*bytes)))});
        }
        }
    } catch (const std::exception&) {
        // An unreadable package or a malformed body: the pane shows the sections instead.
    }
    return std::nullopt;
}

} // namespace vantorel
