// Writes a read document into the rich-text viewer's QTextDocument: formatted runs as blocks,
// character formats and tables; HTML through a document that loads no resource at all, with
// every image and background image taken out before its text is copied over. The built
// document therefore never asks for anything to be fetched. Text without a colour of its own
// is black (the page is white whatever the desktop's colours).
// Thread rules: main thread (the QTextDocument belongs to the view).
#pragma once

#include "KestrovaApp/viewer/RichTextSource.h"

#include <QTextDocument>

namespace vantorel {

// Replaces the document's whole content.
void buildRichText(const RichTextSource& source, QTextDocument& document);

} // namespace vantorel
