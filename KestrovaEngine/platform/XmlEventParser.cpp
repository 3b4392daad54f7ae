#include "KestrovaEngine/platform/XmlEventParser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// libxml2 2.9 refuses entity loops and exponential expansion but lets one entity be
// referenced without bound, so a small part could stream gigabytes of text into a handler.
// Everything delivered (text and attribute values) is therefore capped relative to the input.
constexpr std::size_t amplificationFactor = 10;
constexpr std::size_t amplificationAllowance = 4u << 20;

struct ParseState {
    XmlEventHandler* handler;
    std::size_t deliveredLimit;
    std::size_t delivered = 0;
    bool amplified = false;
};

ParseState& stateOf(void* context) {
    return *static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// Counts delivered bytes; false (and the parser stopped) once the cap is passed.
bool deliver(void* context, std::size_t bytes) {
    ParseState& state = stateOf(context);
    state.delivered += bytes;
    if (state.delivered > state.deliveredLimit) {
        if (!state.amplified) {
            state.amplified = true;
            xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
        }
        return false;
    }
    return true;
}

XmlEventHandler& handlerOf(void* context) {
    return *stateOf(context).handler;
}

std::string_view textOf(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

void onStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    std::size_t size = 0;
    for (const xmlChar** p = attributes; p && p[0]; p += 2) {
        size += p[1] ? std::strlen(reinterpret_cast<const char*>(p[1])) : 0;
    }
    if (!deliver(context, size)) {
        return;
    }
    XmlAttributes view(reinterpret_cast<const char* const*>(attributes));
    handlerOf(context).didStartElement(textOf(name), view);
}

void onEndElement(void* context, const xmlChar* name) {
    if (stateOf(context).amplified) {
        return;
    }
    handlerOf(context).didEndElement(textOf(name));
}

void onCharacters(void* context, const xmlChar* text, int length) {
    if (length > 0 && deliver(context, static_cast<std::size_t>(length))) {
        handlerOf(context).foundCharacters(std::string_view(reinterpret_cast<const char*>(text),
                                                            static_cast<std::size_t>(length)));
    }
}

// CDATA sections are left out, as the platform reader reports them apart from characters.
void onCdata(void*, const xmlChar*, int) {
}

// Only the predefined entities and those the part declares with a literal value are known.
// External entities are never resolved, so nothing is read from disk or the network.
xmlEntityPtr onGetEntity(void* context, const xmlChar* name) {
    if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name)) {
        return predefined;
    }
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (!parser->myDoc) {
        return nullptr;
    }
    xmlEntityPtr entity = xmlGetDocEntity(parser->myDoc, name);
    return entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY ? entity : nullptr;
}

xmlEntityPtr onGetParameterEntity(void* context, const xmlChar* name) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (!parser->myDoc) {
        return nullptr;
    }
    xmlEntityPtr entity = xmlGetParameterEntity(parser->myDoc, name);
    return entity && entity->etype == XML_INTERNAL_PARAMETER_ENTITY ? entity : nullptr;
}

xmlParserInputPtr onResolveEntity(void*, const xmlChar*, const xmlChar*) {
    return nullptr;
}

// libxml2 prints to stderr unless it has somewhere else to send its messages; the error that
// matters is read back from the context.
void onMessage(void*, const char*, ...) {
}

xmlSAXHandler makeHandler() {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Not the SAX2 magic: element callbacks get names as written, with prefixes and xmlns
    // attributes, like a reader with namespace processing off.
    sax.initialized = 1;
    sax.internalSubset = xmlSAX2InternalSubset;
    sax.entityDecl = xmlSAX2EntityDecl;
    sax.getEntity = onGetEntity;
    sax.getParameterEntity = onGetParameterEntity;
    sax.resolveEntity = onResolveEntity;
    sax.startDocument = xmlSAX2StartDocument;
    sax.startElement = onStartElement;
    sax.endElement = onEndElement;
    sax.characters = onCharacters;
    sax.ignorableWhitespace = onCharacters;
    sax.cdataBlock = onCdata;
    sax.warning = onMessage;
    sax.error = onMessage;
    sax.fatalError = onMessage;
    return sax;
}

} // namespace

std::optional<std::string_view> XmlAttributes::value(std::string_view name) const {
    if (!m_pairs) {
        return std::nullopt;
    }
    for (const char* const* p = m_pairs; p[0]; p += 2) {
        if (name == p[0]) {
            return std::string_view(p[1] ? p[1] : "");
        }
    }
    return std::nullopt;
}

XmlParseResult XmlEventParser::parse(const Bytes& data, XmlEventHandler& handler) {
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });

    xmlSAXHandler sax = makeHandler();
    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (!parser) {
        return {false, std::string("Could not create an XML parser")};
    }
    ParseState state{&handler, amplificationAllowance + amplificationFactor * data.size()};
    parser->_private = &state;
    // No network, no DTD loading, no entity substitution option, no XML_PARSE_HUGE: libxml2's
    // default limits on depth, text size and entity amplification stay in force.
    xmlCtxtUseOptions(parser, XML_PARSE_NONET);

    const char* bytes = reinterpret_cast<const char*>(data.data());
    std::size_t remaining = data.size();
    constexpr std::size_t piece = 1 << 20;
    int status = 0;
    do {
        std::size_t n = std::min(remaining, piece);
        status = xmlParseChunk(parser, bytes, static_cast<int>(n), n == remaining ? 1 : 0);
        bytes += n;
        remaining -= n;
    } while (status == 0 && remaining > 0 && parser->wellFormed && !state.amplified);

    XmlParseResult result;
    result.succeeded = status == 0 && parser->wellFormed && !state.amplified;
    if (state.amplified) {
        result.errorDescription = "Entity expansion exceeds the allowed amplification";
    } else if (!result.succeeded) {
        const xmlError* error = xmlCtxtGetLastError(parser);
        if (error && error->message) {
            std::string message = unicode::trim(error->message);
            if (error->line > 0) {
                message += " (line " + std::to_string(error->line) + ")";
            }
            result.errorDescription = std::move(message);
        }
    }
    if (parser->myDoc) {
        xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
    }
    xmlFreeParserCtxt(parser);
    return result;
}

} // namespace kestrova
