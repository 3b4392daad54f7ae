// A Word document's styles ("word/styles.xml") as far as showing its text needs them: each
// style's run properties, outline level and paragraph shading with what it is based on folded
// in, its name, and which paragraph style applies when a paragraph names none.
// Immutable once read; any thread.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "KestrovaEngine/ingestion/DocxRunProperties.h"
#include "KestrovaEngine/platform/Bytes.h"

namespace kestrova {

class DocxStyleSheet {
public:
    struct Style {
        std::string name;
        std::string basedOn;
        std::optional<int> outlineLevel; // 0 to 8 for headings, 9 for body text
        std::optional<RGBColor> paragraphShading;
        DocxRunProperties run;
    };

    DocxStyleSheet() = default;
    DocxStyleSheet(DocxRunProperties defaults, std::unordered_map<std::string, Style> styles,
                   std::string defaultParagraphStyle);

    // The styles part read; an empty sheet when it is not well-formed.
    static DocxStyleSheet read(const Bytes& stylesXml);

    // The run properties of text in a paragraph of this style (the default paragraph style for
    // an empty id) and, when given, a run of that character style.
    DocxRunProperties runProperties(const std::string& paragraphStyle,
                                    const std::string& characterStyle) const;

    // The heading level the style gives (1 to 9), 0 for body text: its outline level, else its
    // name or id read as a heading style's ("heading 2", "Title").
    int headingLevel(const std::string& paragraphStyle) const;

    std::optional<RGBColor> paragraphShading(const std::string& paragraphStyle) const;

private:
    // The style with everything it is based on folded in; a chain longer than any real one (or
    // a cycle) stops there.
    static Style resolved(const std::unordered_map<std::string, Style>& styles,
                          const std::string& styleId);
    const Style* find(const std::string& styleId) const;
    const std::string& paragraphStyleOrDefault(const std::string& styleId) const;

    DocxRunProperties m_defaults;
    std::unordered_map<std::string, Style> m_resolved; // by id, bases folded in
    std::string m_defaultParagraphStyle;
};

} // namespace kestrova
