#include "KestrovaEngine/ingestion/HTMLTextExtractor.h"

#include <cstring>
#include <memory>
#include <mutex>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "KestrovaEngine/platform/TextEncoding.h"

namespace kestrova {
namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool named(const xmlNode* node, const char* const* names) {
    const char* name = reinterpret_cast<const char*>(node->name);
    if (name == nullptr) {
        return false;
    }
    for (const char* const* n = names; *n != nullptr; ++n) {
        if (strcasecmp(name, *n) == 0) {
            return true;
        }
    }
    return false;
}

const char* const kHidden[] = {"head", "script", "style", "template", "title", nullptr};
const char* const kBlocks[] = {
    "p",          "div",    "h1",         "h2",      "h3",      "h4",       "h5",   "h6",
    "li",         "tr",     "ul",         "ol",      "dl",      "dt",       "dd",   "table",
    "blockquote", "pre",    "section",    "article", "header",  "footer",   "nav",  "aside",
    "main",       "figure", "figcaption", "address", "form",    "fieldset", "hr",   "caption",
    "thead",      "tbody",  "tfoot",      "details", "summary", "body",     nullptr};
const char* const kCells[] = {"td", "th", nullptr};

class TextBuilder {
public:
    void walk(const xmlNode* node, bool preformatted, int depth = 0) {
        // The parser bounds nesting itself; this keeps a crafted tree from exhausting the stack.
        if (depth > kMaxDepth) {
            return;
        }
        for (const xmlNode* n = node; n != nullptr; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                appendText(reinterpret_cast<const char*>(n->content), preformatted);
                continue;
            }
            if (n->type != XML_ELEMENT_NODE) {
                continue;
            }
            if (named(n, kHidden)) {
                continue;
            }
            static const char* const kBreak[] = {"br", nullptr};
            if (named(n, kBreak)) {
                lineBreak(true);
                continue;
            }
            static const char* const kPre[] = {"pre", "textarea", "listing", "plaintext", nullptr};
            bool pre = preformatted || named(n, kPre);
            bool block = named(n, kBlocks);
            if (block) {
                lineBreak(false);
            }
            walk(n->children, pre, depth + 1);
            if (block) {
                lineBreak(false);
            } else if (named(n, kCells)) {
                dropTrailingSpace();
                m_out += '\t';
            }
        }
    }

    std::string take() { return std::move(m_out); }

private:
    static constexpr int kMaxDepth = 1000;

    static bool isCollapsible(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    }

    bool atLineStart() const {
        return m_out.empty() || m_out.back() == '\n' || m_out.back() == '\t';
    }

    void dropTrailingSpace() {
        while (!m_out.empty() && (m_out.back() == ' ' || m_out.back() == '\t')) {
            m_out.pop_back();
        }
    }

    // A block's end gives one line break; a <br> always gives one, so two make a blank line.
    void lineBreak(bool forced) {
        dropTrailingSpace();
        if (forced || (!m_out.empty() && m_out.back() != '\n')) {
            m_out += '\n';
        }
    }

    void appendText(const char* text, bool preformatted) {
        if (text == nullptr) {
            return;
        }
        if (preformatted) {
            m_out += text;
            return;
        }
        for (const char* p = text; *p != '\0'; ++p) {
            if (isCollapsible(*p)) {
                if (!atLineStart() && m_out.back() != ' ') {
                    m_out += ' ';
                }
            } else {
                m_out += *p;
            }
        }
    }

    std::string m_out;
};

} // namespace

std::optional<std::string> HTMLTextExtractor::visibleText(std::string_view html) {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    if (html.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    // No network, no messages; the parser recovers from broken markup as browsers do. The
    // HTML parser loads no external entities or DTDs, and with NONET it could not fetch any.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                        HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT;
    // The reader is told the bytes are UTF-8; bytes that are not show as U+FFFD, as in a
    // browser, instead of passing into the text as ill-formed UTF-8.
    const std::string utf8 = encoding::replacingInvalidUtf8(html);
    std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", options));
    if (!doc) {
        return std::nullopt;
    }
    TextBuilder builder;
    builder.walk(doc->children, false);
    return builder.take();
}

} // namespace kestrova
