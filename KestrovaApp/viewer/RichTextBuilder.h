// Writes a read document into the rich-text viewer's QTextDocument: formatted runs as blocks,
// character formats and tables; HTML through a document that loads no resource at all, with
// every image and background image taken out before its text is copied over. The built
// document therefore never asks for anything to be fetched. Text without a colour of its own
// is black (the page is white whatever the desktop's colours).
// Parsing HTML is the costly step, so it is done before, on the reading worker
// (prepareRichText); the view's document only takes the parsed text over.
// Thread rules: prepareRichText on any thread; buildRichText on the main thread (the
// QTextDocument belongs to the view).
#pragma once

#include "KestrovaApp/viewer/RichTextSource.h"

#include <QTextDocument>

#include <memory>
#include <variant>

namespace vantorel {

// Word and RTF runs as read (written straight into the view's document), HTML parsed into a
// document of its own that already belongs to the main thread (the objects Qt makes for it
// later, its frames and lists, must be made in the thread it belongs to).
using PreparedRichText = std::variant<kestrova::FormattedDocument, std::shared_ptr<QTextDocument>>;

PreparedRichText prepareRichText(RichTextSource source);

// Replaces the document's whole content.
void buildRichText(const PreparedRichText& prepared, QTextDocument& document);

} // namespace vantorel
