#include "KestrovaEngine/ingestion/DocxRunsXMLDelegate.h"

#include "KestrovaEngine/ingestion/DocxXMLDelegate.h"
#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// The name without Word's "w:" prefix; empty for a name under any other prefix, which the
// importer does not read either.
std::string wordLocalName(std::string_view name) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower.starts_with("w:")) {
        lower.erase(0, 2);
    }
    return lower.find(':') == std::string::npos ? lower : std::string();
}

std::optional<std::string_view> value(const XmlAttributes& attributes) {
    return PackageXml::attribute(attributes, "w:val", "val");
}

// An on/off property: on unless its value turns it off.
bool isOn(const XmlAttributes& attributes) {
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
        if (name == named.name) {
            return named.color;
        }
    }
    return std::nullopt;
}

std::optional<RGBColor> shadingFill(const XmlAttributes& attributes) {
    return RGBColor::fromHex(
        PackageXml::attribute(attributes, "w:fill", "fill").value_or(std::string_view()));
}

bool isRevisionRecord(std::string_view local) {
    // The formatting before a tracked change: not what the document shows now.
    return local == "rprchange" || local == "pprchange";
}

} // namespace

int DocxRunsXMLDelegate::headingLevel(std::string_view styleId) {
    std::string lower = unicode::lowercased(styleId);
    if (!DocxXMLDelegate::isHeadingStyle(lower)) {
        return 0;
    }
    for (char c : lower) {
        if (c >= '1' && c <= '9') {
            return c - '0';
        }
    }
    return 1;
}

void DocxRunsXMLDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string local = wordLocalName(name);
    if (m_revisionDepth > 0 || isRevisionRecord(local)) {
        ++m_revisionDepth;
        return;
    }
    if (local == "p") {
        m_open.emplace_back();
        return;
    }
    if (local == "tbl") {
        if (++m_tableDepth == 1) {
            m_table.emplace();
        }
        return;
    }
    if (m_tableDepth == 1 && m_table) {
        if (local == "tr") {
            m_table->rows.emplace_back();
            return;
        }
        if (local == "tc") {
            if (m_table->rows.empty()) {
                m_table->rows.emplace_back();
            }
            m_table->rows.back().emplace_back();
            return;
        }
    }
    if (!m_open.empty()) {
        startInParagraph(m_open.back(), local, attributes);
    }
}

void DocxRunsXMLDelegate::startInParagraph(OpenParagraph& open, std::string_view local,
                                           const XmlAttributes& attributes) {
    if (open.propertiesDepth > 0) {
        // Only the paragraph's own properties; those of its mark (an rPr here) format no text.
        if (++open.propertiesDepth != 2) {
            return;
        }
        if (local == "pstyle") {
            open.paragraph.styleId = std::string(value(attributes).value_or(std::string_view()));
            open.paragraph.headingLevel = headingLevel(open.paragraph.styleId);
        } else if (local == "outlinelvl") {
            int level = -1;
            std::string_view v = value(attributes).value_or(std::string_view());
            if (v.size() == 1 && v[0] >= '0' && v[0] <= '9') {
                level = v[0] - '0';
            }
            if (level >= 0) {
                open.paragraph.headingLevel = level < 9 ? level + 1 : 0;
            }
        } else if (local == "shd") {
            open.paragraph.shading = shadingFill(attributes);
        }
        return;
    }
    if (local == "ppr") {
        open.propertiesDepth = 1;
    } else if (local == "r") {
        open.format = TextRun{};
        open.highlight.reset();
        open.runShading.reset();
        open.inRunProperties = false;
    } else if (local == "rpr") {
        open.inRunProperties = true;
    } else if (open.inRunProperties) {
        if (local == "b") {
            open.format.bold = isOn(attributes);
        } else if (local == "i") {
            open.format.italic = isOn(attributes);
        } else if (local == "u") {
            open.format.underline = isOn(attributes);
        } else if (local == "strike" || local == "dstrike") {
            open.format.strike = isOn(attributes);
        } else if (local == "color") {
            open.format.color = RGBColor::fromHex(value(attributes).value_or(std::string_view()));
        } else if (local == "highlight") {
            open.highlight = highlightColor(value(attributes).value_or(std::string_view()));
        } else if (local == "shd") {
            open.runShading = shadingFill(attributes);
        }
    } else if (local == "t") {
        open.inText = true;
    } else if (local == "tab" || local == "br") {
        TextRun mark = open.format;
        mark.background = open.highlight ? open.highlight : open.runShading;
        mark.text = local == "tab" ? "\t" : "\n";
        open.paragraph.append(std::move(mark));
    }
}

void DocxRunsXMLDelegate::foundCharacters(std::string_view characters) {
    if (m_revisionDepth > 0 || m_open.empty() || !m_open.back().inText) {
        return;
    }
    OpenParagraph& open = m_open.back();
    TextRun run = open.format;
    run.background = open.highlight ? open.highlight : open.runShading;
    run.text = std::string(characters);
    open.paragraph.append(std::move(run));
}

void DocxRunsXMLDelegate::didEndElement(std::string_view name) {
    if (m_revisionDepth > 0) {
        --m_revisionDepth;
        return;
    }
    if (!m_open.empty() && m_open.back().propertiesDepth > 0) {
        --m_open.back().propertiesDepth;
        return;
    }
    std::string local = wordLocalName(name);
    if (local == "p") {
        if (!m_open.empty()) {
            FormattedParagraph finished = std::move(m_open.back().paragraph);
            m_open.pop_back();
            finish(std::move(finished));
        }
    } else if (local == "tbl") {
        if (m_tableDepth > 0 && --m_tableDepth == 0 && m_table) {
            blocks.emplace_back(std::move(*m_table));
            m_table.reset();
        }
    } else if (!m_open.empty()) {
        if (local == "t") {
            m_open.back().inText = false;
        } else if (local == "rpr") {
            m_open.back().inRunProperties = false;
        }
    }
}

void DocxRunsXMLDelegate::finish(FormattedParagraph paragraph) {
    if (m_tableDepth == 0 || !m_table) {
        blocks.emplace_back(std::move(paragraph));
        return;
    }
    if (m_table->rows.empty()) {
        m_table->rows.emplace_back();
    }
    if (m_table->rows.back().empty()) {
        m_table->rows.back().emplace_back();
    }
    m_table->rows.back().back().push_back(std::move(paragraph));
}

} // namespace kestrova
