/*
 * Reads single run-formatting elements into optional properties and stacks such sets on top of
 * each other. An empty optional means that this layer says nothing, which differs from an explicit
 * false. Callers fill one set per layer through the reading method, overlay them from the lowest
 * layer to the highest, and turn the result into a text run at the end, where unset properties get
 * their defaults.
 */
#include "KestrovaEngine/ingestion/DocxRunProperties.h"

#include "KestrovaEngine/ingestion/PackageXml.h"

namespace kestrova {
namespace {

std::optional<std::string_view> value(const XmlAttributes& attributes) {
    return PackageXml::attribute(attributes, "w:val", "val");
}

// An on/off property: on unless its value turns it off.
bool isOn(const XmlAttributes& attributes) {
    // The element alone, without a value, means on. Any value outside this list also means on, so
    // an underline of "single" or "double" sets the property while "none" clears it.
    std::optional<std::string_view> v = value(attributes);
    return !v || !(*v == "0" || *v == "false" || *v == "off" || *v == "none");
}

std::optional<RGBColor> highlightColor(std::string_view name) {
    struct Named {
        const char* name;
        RGBColor color;
    };
    static const Named kColors[] = {
        {"yellow", {255, 255, 0}},     {"green", {0, 255, 0}},
        {"cyan", {0, 255, 255}},       {"magenta", {255, 0, 255}},
        {"blue", {0, 0, 255}},         {"red", {255, 0, 0}},
        {"darkBlue", {0, 0, 128}},     {"darkCyan", {0, 128, 128}},
        {"darkGreen", {0, 128, 0}},    {"darkMagenta", {128, 0, 128}},
        {"darkRed", {128, 0, 0}},      {"darkYellow", {128, 128, 0}},
        {"darkGray", {128, 128, 128}}, {"lightGray", {192, 192, 192}},
        {"black", {0, 0, 0}},          {"white", {255, 255, 255}},
    };
    for (const Named& named : kColors) {
        // The comparison is case-sensitive: "darkBlue" matches, "darkblue" does not and yields no
        // colour.
        if (name == named.name) {
            return named.color;
        }
    }
    return std::nullopt;
}

template <typename T> void overlay(std::optional<T>& under, const std::optional<T>& over) {
    // An explicit false counts as a value and replaces a true below it. A run that turns bold off
    // inside a bold style becomes plain, while a run that does not mention bold stays bold.
    if (over) {
        under = over;
    }
}

} // namespace

std::string docxLocalName(std::string_view name) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower.starts_with("w:")) {
        lower.erase(0, 2);
    }
    // "w:rPr" becomes "rpr" and a bare "t" stays "t", but "a:t" becomes empty, so text elements of
    // other vocabularies are not taken for Word's own.
    return lower.find(':') == std::string::npos ? lower : std::string();
}

std::optional<RGBColor> docxShadingFill(const XmlAttributes& attributes) {
    return RGBColor::fromHex(
        PackageXml::attribute(attributes, "w:fill", "fill").value_or(std::string_view()));
}

bool DocxRunProperties::read(std::string_view local, const XmlAttributes& attributes) {
    if (local == "b") {
        bold = isOn(attributes);
    } else if (local == "i") {
        italic = isOn(attributes);
    } else if (local == "u") {
        underline = isOn(attributes);
    } else if (local == "strike" || local == "dstrike") {
        strike = isOn(attributes);
    } else if (local == "color") {
        color = RGBColor::fromHex(value(attributes).value_or(std::string_view()));
    } else if (local == "highlight") {
        highlight = highlightColor(value(attributes).value_or(std::string_view()));
    } else if (local == "shd") {
        shading = docxShadingFill(attributes);
    } else {
        return false;
    }
    // True means the element was recognised, even if its colour could not be read and the property
    // is now unset.
    return true;
}

DocxRunProperties DocxRunProperties::overlaidWith(const DocxRunProperties& over) const {
    DocxRunProperties out = *this;
    overlay(out.bold, over.bold);
    overlay(out.italic, over.italic);
    overlay(out.underline, over.underline);
    overlay(out.strike, over.strike);
    overlay(out.color, over.color);
    overlay(out.highlight, over.highlight);
    overlay(out.shading, over.shading);
    return out;
}

TextRun DocxRunProperties::format() const {
    TextRun run;
    run.bold = bold.value_or(false);
    run.italic = italic.value_or(false);
    run.underline = underline.value_or(false);
    run.strike = strike.value_or(false);
    run.color = color;
    // The run has a single background, so shading shows only where no highlight is set.
    run.background = highlight ? highlight : shading;
    return run;
}

} // namespace kestrova
