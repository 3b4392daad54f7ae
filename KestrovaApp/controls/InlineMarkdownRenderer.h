// Turns one prose block of an answer into Qt rich text for a Text item (textFormat RichText),
// without Qt's own Markdown: model output is untrusted, and Qt's renderers fetch a remote image
// for "![](http://...)" without a click. Inline syntax only: emphasis, strong emphasis, code
// spans, links and autolinks, backslash escapes, character references ("&amp;", "&#35;"; not in
// code spans, autolinks and link targets). An image becomes its alt text; raw HTML is shown as
// written; every line break and run of spaces stays as written; a link
// keeps its target exactly as written (backslash escapes aside), for the link router to judge.
// The output uses only <span style="white-space: pre-wrap;">, <b>, <i>, <code>, <a href> and
// <br />, so nothing in it can load a resource.
// Thread rules: a pure function, callable from any thread.
#pragma once

#include <QString>

namespace vantorel {

QString renderInlineMarkdown(const QString& markdown);

// The text with &, <, > and " written as character references.
QString escapedHtml(const QString& text);

} // namespace vantorel
