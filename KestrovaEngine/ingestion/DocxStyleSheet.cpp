/*
 * Answers what a paragraph or character style says about formatting, heading level and shading.
 * All inheritance is worked out once, when the sheet is constructed, so later questions are a
 * single lookup per style. An empty paragraph style id stands for the default paragraph style,
 * whereas an unknown id finds no style and leaves just the document defaults.
 */
#include "KestrovaEngine/ingestion/DocxStyleSheet.h"

#include <vector>

#include "KestrovaEngine/ingestion/DocxRunsXMLDelegate.h"
#include "KestrovaEngine/ingestion/DocxStylesXMLDelegate.h"

namespace kestrova {
namespace {

// Bounds the walk through base styles, which also ends it when two styles are based on each other.
constexpr int maximumBasedOnChain = 32;

} // namespace

DocxStyleSheet::DocxStyleSheet(DocxRunProperties defaults,
                               std::unordered_map<std::string, Style> styles,
                               std::string defaultParagraphStyle)
    : m_defaults(std::move(defaults)), m_defaultParagraphStyle(std::move(defaultParagraphStyle)) {
    for (const auto& [id, style] : styles) {
        // Resolves from the unresolved input map, so the result does not depend on the map's
        // iteration order.
        m_resolved.emplace(id, resolved(styles, id));
    }
}

DocxStyleSheet DocxStyleSheet::read(const Bytes& stylesXml) {
    DocxStylesXMLDelegate handler;
    if (!XmlEventParser::parse(stylesXml, handler).succeeded) {
        // Malformed styles yield an empty sheet instead of an error, so the body can still be
        // shown with its own formatting.
        return {};
    }
    return handler.finishedSheet();
}

DocxStyleSheet::Style DocxStyleSheet::resolved(const std::unordered_map<std::string, Style>& styles,
                                               const std::string& styleId) {
    std::vector<const Style*> chain; // the style first, its farthest base last
    const std::string* id = &styleId;
    while (!id->empty() && chain.size() < maximumBasedOnChain) {
        auto it = styles.find(*id);
        if (it == styles.end()) {
            break;
        }
        chain.push_back(&it->second);
        id = &it->second.basedOn;
    }
    Style out;
    // Walks from the farthest base to the style itself, so the nearest setting wins. If a base
    // sets bold and red and the style sets only blue, the result is bold and blue.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Style& style = **it;
        out.run = out.run.overlaidWith(style.run);
        if (style.outlineLevel) {
            out.outlineLevel = style.outlineLevel;
        }
        if (style.paragraphShading) {
            out.paragraphShading = style.paragraphShading;
        }
    }
    if (!chain.empty()) {
        // The name is not inherited: a style based on "heading 1" is no heading by name, though it
        // still takes over an outline level from its base.
        out.name = chain.front()->name;
    }
    return out;
}

const DocxStyleSheet::Style* DocxStyleSheet::find(const std::string& styleId) const {
    auto it = m_resolved.find(styleId);
    return it == m_resolved.end() ? nullptr : &it->second;
}

const std::string& DocxStyleSheet::paragraphStyleOrDefault(const std::string& styleId) const {
    // Returns a reference to the argument or to the member, so the argument must outlive the
    // result.
    return styleId.empty() ? m_defaultParagraphStyle : styleId;
}

DocxRunProperties DocxStyleSheet::runProperties(const std::string& paragraphStyle,
                                                const std::string& characterStyle) const {
    DocxRunProperties out = m_defaults;
    if (const Style* style = find(paragraphStyleOrDefault(paragraphStyle))) {
        out = out.overlaidWith(style->run);
    }
    // The character style comes second and so overrides the paragraph style. An empty id means no
    // character style; there is no default for it.
    if (const Style* style = characterStyle.empty() ? nullptr : find(characterStyle)) {
        out = out.overlaidWith(style->run);
    }
    return out;
}

int DocxStyleSheet::headingLevel(const std::string& paragraphStyle) const {
    const std::string& id = paragraphStyleOrDefault(paragraphStyle);
    const Style* style = find(id);
    // An outline level decides outright, and 9 gives 0 without consulting the name. Otherwise the
    // style's name is tried, then the id, which also covers ids such as "Heading2" that the sheet
    // does not define.
    if (style && style->outlineLevel) {
        return *style->outlineLevel < 9 ? *style->outlineLevel + 1 : 0;
    }
    if (int level = style ? DocxRunsXMLDelegate::headingLevel(style->name) : 0) {
        return level;
    }
    return DocxRunsXMLDelegate::headingLevel(id);
}

std::optional<RGBColor> DocxStyleSheet::paragraphShading(const std::string& paragraphStyle) const {
    const Style* style = find(paragraphStyleOrDefault(paragraphStyle));
    return style ? style->paragraphShading : std::nullopt;
}

} // namespace kestrova
