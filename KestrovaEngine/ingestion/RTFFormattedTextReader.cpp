#include "KestrovaEngine/ingestion/RTFFormattedTextReader.h"

#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/RTFTextReader.h"

namespace kestrova {
namespace {

struct GroupFormat {
    TextRun run; // its text stays empty
    std::string styleId;
    int headingLevel = 0;
    std::optional<RGBColor> shading;
};

bool isOn(std::optional<long long> parameter) {
    return !parameter || *parameter != 0;
}

// Every underline style ("\ul", "\uldb", "\ulwave", ...) but not the underline colour.
bool isUnderlineWord(std::string_view word) {
    return word.starts_with("ul") && word != "ulc" && word != "ulnone";
}

class FormattedCollector final : public RTFEventHandler {
public:
    FormattedDocument document;

    void text(std::string_view utf8) override {
        m_paragraph.append(m_format.run, utf8);
        takeParagraphFormat();
    }

    void paragraphEnd() override {
        takeParagraphFormat();
        document.blocks.emplace_back(std::move(m_paragraph));
        m_paragraph = FormattedParagraph{};
    }

    void groupOpened() override { ++m_depth; }

    void groupClosed() override {
        if (!m_saved.empty() && m_saved.back().depth == m_depth) {
            m_format = std::move(m_saved.back().format);
            m_saved.pop_back();
        }
        if (m_depth > 0) {
            --m_depth;
        }
    }

    void colorTableEntry(std::optional<unsigned long> rgb) override {
        if (!rgb) {
            m_colors.emplace_back();
            return;
        }
        m_colors.push_back(RGBColor{static_cast<std::uint8_t>(*rgb >> 16 & 0xFF),
                                    static_cast<std::uint8_t>(*rgb >> 8 & 0xFF),
                                    static_cast<std::uint8_t>(*rgb & 0xFF)});
    }

    void controlWord(std::string_view word, std::optional<long long> parameter) override {
        if (!formatMayChange()) {
            return;
        }
        GroupFormat& f = m_format;
        if (word == "plain") {
            f.run = TextRun{};
        } else if (word == "pard") {
            f.styleId.clear();
            f.headingLevel = 0;
            f.shading.reset();
        } else if (word == "b") {
            f.run.bold = isOn(parameter);
        } else if (word == "i") {
            f.run.italic = isOn(parameter);
        } else if (word == "strike" || word == "striked") {
            f.run.strike = isOn(parameter);
        } else if (word == "ulnone") {
            f.run.underline = false;
        } else if (isUnderlineWord(word)) {
            f.run.underline = isOn(parameter);
        } else if (word == "cf") {
            f.run.color = color(parameter);
        } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
            f.run.background = color(parameter);
        } else if (word == "cbpat") {
            f.shading = color(parameter);
        } else if (word == "outlinelevel") {
            f.headingLevel = parameter && *parameter >= 0 && *parameter < 9
                                 ? static_cast<int>(*parameter) + 1
                                 : 0;
        } else if (word == "s" && parameter) {
            f.styleId = "s" + std::to_string(*parameter);
        }
    }

    void finish() {
        takeParagraphFormat();
        document.blocks.emplace_back(std::move(m_paragraph));
    }

private:
    // Deeper than any real document nests its formatting; a hostile one that nests further
    // keeps the formatting of the group at this depth, and the memory stays bounded.
    static constexpr std::size_t maximumSavedFormats = 256;

    struct SavedFormat {
        std::size_t depth;
        GroupFormat format;
    };

    // A group's formatting is saved when the group first changes it, to come back when the
    // group closes: thousands of nested groups that change nothing cost nothing.
    bool formatMayChange() {
        if (!m_saved.empty() && m_saved.back().depth == m_depth) {
            return true;
        }
        if (m_depth == 0) {
            return true;
        }
        if (m_saved.size() >= maximumSavedFormats) {
            return false;
        }
        m_saved.push_back(SavedFormat{m_depth, m_format});
        return true;
    }

    // A paragraph takes the paragraph properties in force at its end.
    void takeParagraphFormat() {
        if (m_paragraph.styleId != m_format.styleId) {
            m_paragraph.styleId = m_format.styleId;
        }
        m_paragraph.headingLevel = m_format.headingLevel;
        m_paragraph.shading = m_format.shading;
    }

    // Index 0 and any index the table lacks mean the default colour.
    std::optional<RGBColor> color(std::optional<long long> index) const {
        if (!index || *index <= 0 || static_cast<unsigned long long>(*index) >= m_colors.size()) {
            return std::nullopt;
        }
        return m_colors[static_cast<std::size_t>(*index)];
    }

    GroupFormat m_format;
    std::vector<SavedFormat> m_saved; // innermost at the back
    std::size_t m_depth = 0;
    std::vector<std::optional<RGBColor>> m_colors;
    FormattedParagraph m_paragraph;
};

} // namespace

std::optional<FormattedDocument> RTFFormattedTextReader::read(std::string_view rtf) {
    FormattedCollector collector;
    if (!RTFTextReader::read(rtf, collector)) {
        return std::nullopt;
    }
    collector.finish();
    return std::move(collector.document);
}

} // namespace kestrova
