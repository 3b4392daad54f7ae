/*
 * Rewrites HTML in one pass: libxml2 parses the input and calls the handlers below, which pass its
 * events to a Writer. The Writer stacks every open input element, kept or not, so that an end
 * event closes the element its start event opened. Separate counters hold the depth of what was
 * actually written, and the limits are tested against those. A break flag, shared by tags and
 * text, keeps removed blocks from piling up line breaks.
 */
#include "KestrovaEngine/ingestion/HTMLNestingFlattener.h"

#include "KestrovaEngine/platform/TextEncoding.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace kestrova {
namespace {

// The comparison is exact; it relies on libxml2's HTML parser reporting element names in lower
// case.
bool isOneOf(std::string_view name, const auto& names) {
    for (std::string_view candidate : names) {
        if (name == candidate) {
            return true;
        }
    }
    return false;
}

constexpr std::array<std::string_view, 14> kVoid{"area",  "base",   "br",    "col",  "embed",
                                                 "hr",    "img",    "input", "link", "meta",
                                                 "param", "source", "track", "wbr"};
// These are removed only when their table was. "tr", "caption" and "tbody" are also in kBlocks, so
// a removed one still leaves a line break.
constexpr std::array<std::string_view, 9> kTableParts{"thead", "tbody",   "tfoot",    "tr", "td",
                                                      "th",    "caption", "colgroup", "col"};
constexpr std::array<std::string_view, 40> kBlocks{
    "address", "article", "aside",   "blockquote", "center",   "dd",         "details", "dialog",
    "dir",     "div",     "dl",      "dt",         "fieldset", "figcaption", "figure",  "footer",
    "form",    "h1",      "h2",      "h3",         "h4",       "h5",         "h6",      "header",
    "hgroup",  "hr",      "li",      "main",       "menu",     "nav",        "ol",      "p",
    "pre",     "section", "summary", "table",      "tr",       "ul",         "caption", "tbody"};
// Elements whose text is never shown as text.
constexpr std::array<std::string_view, 3> kUnshownText{"style", "title", "template"};
// A kept table brings its body, row and cell along.
constexpr int kTableLevels = 4;

struct OpenElement {
    std::string name;
    bool written = false;
    bool isTable = false;
    // Rows and cells of a table taken out are taken out with it.
    bool insideDroppedTable = false;
    // Inherited by all descendants: nothing below such an element is written, not even a break.
    bool hidesText = false;
};

class Writer {
public:
    explicit Writer(const HTMLNestingLimits& limits) : m_limits(limits) {}

    void start(std::string_view name, const xmlChar** attributes) {
        const OpenElement* parent = m_open.empty() ? nullptr : &m_open.back();
        OpenElement element{std::string(name)};
        element.isTable = name == "table";
        element.insideDroppedTable = parent && parent->insideDroppedTable;
        // The order of the cases matters: hidden content comes first, then parts of a removed
        // table, which go even where the depth would allow them.
        if ((parent && parent->hidesText) || name == "script") {
            element.hidesText = true; // nothing of it is shown
        } else if (isOneOf(name, kTableParts) && element.insideDroppedTable) {
            element.written = false;
        } else if (element.isTable) {
            // Room is reserved for the whole chain: with a limit of 48, a table is kept at a
            // written depth of 44 at most, so that its body, row and cell take levels 46 to 48.
            element.written = m_writtenDepth + kTableLevels <= m_limits.maxElementDepth &&
                              m_writtenTables < m_limits.maxTableDepth;
            element.insideDroppedTable = !element.written;
        } else {
            element.written = m_writtenDepth < m_limits.maxElementDepth;
        }
        if (!element.written && !element.hidesText) {
            // Set only on removal: a kept title still shows its text inside its own tags, but
            // without the tags that text would appear in the body.
            element.hidesText = isOneOf(name, kUnshownText);
            takenOut(name);
        }
        if (element.written) {
            writeStartTag(name, attributes);
            // Only written elements count. Any number of removed ones at the limit leaves the
            // depth as it is, and once a written one closes, its next sibling fits again.
            m_writtenDepth += 1;
            m_writtenTables += element.isTable ? 1 : 0;
        }
        m_open.push_back(std::move(element));
    }

    void end() {
        if (m_open.empty()) {
            return;
        }
        const OpenElement element = std::move(m_open.back());
        m_open.pop_back();
        if (element.written) {
            m_writtenDepth -= 1;
            m_writtenTables -= element.isTable ? 1 : 0;
            // A void element gets no end tag, but the counters above must still drop, since its
            // start raised them.
            if (!isOneOf(element.name, kVoid)) {
                m_out += "</";
                m_out += element.name;
                m_out += '>';
                m_atBreak = m_atBreak || isOneOf(element.name, kBlocks);
            }
        } else if (!element.hidesText && isOneOf(element.name, kBlocks)) {
            // Text after a removed block must not join the block's last line; nothing is added if
            // a break already stands there.
            lineBreak();
        }
    }

    void text(std::string_view text) {
        if (!m_open.empty() && m_open.back().hidesText) {
            return;
        }
        // The parser has already decoded entities, so "&lt;b&gt;" arrives as "<b>" and would turn
        // into a real tag if it were not escaped again.
        for (char c : text) {
            switch (c) {
            case '&':
                m_out += "&amp;";
                break;
            case '<':
                m_out += "&lt;";
                break;
            case '>':
                m_out += "&gt;";
                break;
            default:
                m_out += c;
            }
            // White space leaves the break flag alone, so the indentation between two removed
            // blocks does not cause a second <br>.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
                m_atBreak = false;
            }
        }
    }

    // The raw text of a script or style element: only a kept style sheet is written, as it
    // stood (the parser ended it at its own end tag).
    void rawText(std::string_view text) {
        if (!m_open.empty() && m_open.back().written && m_open.back().name == "style") {
            m_out += text;
        }
    }

    // Moves the output away, so it is called once, after parsing has ended.
    std::string take() { return std::move(m_out); }

private:
    void writeStartTag(std::string_view name, const xmlChar** attributes) {
        m_out += '<';
        m_out += name;
        // libxml2 passes names and values alternately, ending with a null name. A null value means
        // an attribute without one, such as "checked", which is written bare.
        for (const xmlChar** a = attributes; a && a[0]; a += 2) {
            m_out += ' ';
            m_out += reinterpret_cast<const char*>(a[0]);
            if (a[1]) {
                m_out += "=\"";
                for (const char* c = reinterpret_cast<const char*>(a[1]); *c; ++c) {
                    switch (*c) {
                    case '&':
                        m_out += "&amp;";
                        break;
                    case '"':
                        m_out += "&quot;";
                        break;
                    case '<':
                        m_out += "&lt;";
                        break;
                    default:
                        m_out += *c;
                    }
                }
                m_out += '"';
            }
        }
        m_out += '>';
        if (isOneOf(name, kBlocks) || name == "br") {
            m_atBreak = true;
        }
    }

    // What stands for an element taken out, so its text does not run into its neighbours'.
    void takenOut(std::string_view name) {
        // Written whatever the flag says, because two <br> in a row mean a blank line.
        if (name == "br") {
            m_out += "<br>";
            m_atBreak = true;
        } else if (name == "td" || name == "th") {
            // Example: after "x", a removed table with rows (a, b) and (c) becomes "x<br>a
            // b<br>c<br>". The first cell of a row needs no space, as the row has just made a
            // break.
            if (!m_atBreak) {
                m_out += ' ';
            }
        } else if (isOneOf(name, kBlocks)) {
            lineBreak();
        }
    }

    void lineBreak() {
        if (!m_atBreak) {
            m_out += "<br>";
            m_atBreak = true;
        }
    }

    // Held by reference, so the limits must outlive the writer.
    const HTMLNestingLimits& m_limits;
    std::vector<OpenElement> m_open;
    int m_writtenDepth = 0;
    int m_writtenTables = 0;
    // Starts true, so a removed block at the very beginning leaves no leading <br>.
    bool m_atBreak = true;
    std::string m_out;
};

Writer& writerOf(void* context) {
    // libxml2 passes its own parser context as the user data by default; flattened() stores the
    // writer in that context's _private before parsing starts.
    auto* parser = static_cast<htmlParserCtxtPtr>(context);
    return *static_cast<Writer*>(parser->_private);
}

void onStart(void* context, const xmlChar* name, const xmlChar** attributes) {
    writerOf(context).start(reinterpret_cast<const char*>(name), attributes);
}

void onEnd(void* context, const xmlChar*) {
    writerOf(context).end();
}

void onText(void* context, const xmlChar* text, int length) {
    writerOf(context).text({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
}

void onRawText(void* context, const xmlChar* text, int length) {
    writerOf(context).rawText(
        {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
}

void onMessage(void*, const char*, ...) {
}

struct ParserFree {
    void operator()(htmlParserCtxtPtr parser) const { htmlFreeParserCtxt(parser); }
};

} // namespace

std::string HTMLNestingFlattener::flattened(std::string_view html,
                                            const HTMLNestingLimits& limits) {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    const std::string utf8 = encoding::replacingInvalidUtf8(html);
    // Checked after the replacement, which can lengthen the text: one invalid byte becomes the
    // three bytes of U+FFFD. The parser takes its size as an int.
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
        return {};
    }
    std::unique_ptr<htmlParserCtxt, ParserFree> parser(
        htmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size())));
    if (!parser) {
        return {};
    }
    // Streamed through our own handlers: no tree is built, so no depth bound of the tree
    // builder cuts the document short, and the writer holds one entry per open element.
    htmlSAXHandler handler{};
    handler.startElement = onStart;
    handler.endElement = onEnd;
    handler.characters = onText;
    // White space between tags separates words as much as any other.
    handler.ignorableWhitespace = onText;
    // With this set, libxml2 sends script and style bodies here and not to characters, where a
    // style sheet would be escaped. The comment handler stays null, which drops comments.
    handler.cdataBlock = onRawText;
    handler.warning = onMessage;
    handler.error = onMessage;
    handler.fatalError = onMessage;
    handler.initialized = 1;
    *parser->sax = handler;
    Writer writer(limits);
    parser->_private = &writer;
    // The text is UTF-8 already: a charset named by a meta element must not switch the decoder.
    if (parser->input->encoding) {
        xmlFree(const_cast<xmlChar*>(parser->input->encoding));
    }
    // The input owns this string and frees it with xmlFree, so it needs a heap copy, not the
    // literal.
    parser->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    xmlSwitchEncoding(parser.get(), XML_CHAR_ENCODING_UTF8);
    // HTML_PARSE_NOIMPLIED is left out, so the parser adds missing html and body elements, and a
    // bare <p> is already the third level.
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                         HTML_PARSE_NOWARNING);
    htmlParseDocument(parser.get());
    return writer.take();
}

} // namespace kestrova
