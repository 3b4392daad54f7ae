// A formatted document read for the rich-text viewer, off the main thread: Word and RTF files as
// the engine's formatted runs, HTML as decoded markup with its nesting bounded (RichTextBuilder
// makes the view's text of either).
// Thread rules: pure functions over one file read; any thread.
#pragma once

#include "KestrovaEngine/ingestion/FormattedText.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <variant>

namespace vantorel {

struct HtmlMarkup {
    QString html;
};

using RichTextSource = std::variant<kestrova::FormattedDocument, HtmlMarkup>;

// How a file type (any letter case) is read; none for a type without a formatted preview here
// (a legacy .doc or .rtfd has no reader, so it takes the failure path).
enum class RichTextFormat { Docx, Rtf, Html };
std::optional<RichTextFormat> richTextFormat(const QString& fileType);

// None when the file cannot be read as that format.
std::optional<RichTextSource> readRichTextSource(const std::filesystem::path& file,
                                                 RichTextFormat format);

// The bytes of an HTML file as UTF-8 text: as they are when they are UTF-8, else decoded from
// the charset detected, else from ISO Latin-1.
std::string decodeHtmlBytes(const std::string& bytes);

} // namespace vantorel
