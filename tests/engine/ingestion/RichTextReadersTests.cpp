/*
 * Runs short literal documents through the RTF reader and the HTML extractor and compares the
 * plain text exactly, including tabs, line feeds and no-break spaces. Each test walks its own
 * table of name, input and expected text, and the two share no state, so a row can be added or
 * removed without touching the others.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/HTMLTextExtractor.h"
#include "KestrovaEngine/ingestion/RTFTextReader.h"

using namespace kestrova;

TEST(RTFTextReader, ReadsTextThroughGroupsEscapesAndDestinations) {
    struct Case {
        const char* name;
        std::string rtf;
        // No value means that the input was refused as not being RTF, which is different from a
        // document whose text is empty.
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"not RTF", "plain words", std::nullopt},
        {"leading white space is allowed", "\n {\\rtf1 ok}", "ok"},
        {"marks", "{\\rtf1 a\\par b\\line c\\tab d}", "a\nb\nc\td"},
        {"source line ends are not text", "{\\rtf1 one\r\ntwo\\\ncontinued}", "onetwo\ncontinued"},
        {"literals", "{\\rtf1 \\{x\\} \\\\ y}", "{x} \\ y"},
        {"control word delimiter", "{\\rtf1\\b bold\\b0  space}", "bold space"},
        {"code page 1252 by default", "{\\rtf1\\ansi caf\\'e9 \\'93q\\'94}",
         "caf\u00E9 \u201Cq\u201D"},
        // found by fuzzing: eight-bit bytes written directly passed through as ill-formed UTF-8
        {"eight-bit characters in the code page", "{\\rtf1\\ansi caf\xe9 \x93q\x94}",
         "caf\u00E9 \u201Cq\u201D"},
        {"document code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\u041F\u0440\u0438"},
        {"double-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}",
         "\u65E5\u672C"},
        {"font charset decides",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1\\fcharset204 Arial Cyr;}}\\f0 \\'e9\\f1 \\'e9}",
         "\u00E9\u0439"},
        {"unicode with one fallback", "{\\rtf1 \\u8212-x}", "\u2014x"},
        {"unicode with hex fallback", "{\\rtf1 \\u233\\'e9 done}", "\u00E9 done"},
        {"no fallback", "{\\rtf1\\uc0 \\u233 x}", "\u00E9x"},
        {"two fallbacks", "{\\rtf1\\uc2 \\u233 ab c}", "\u00E9 c"},
        {"negative value", "{\\rtf1 \\u-3913?}", "\uF0B7"},
        {"surrogate pair", "{\\rtf1 \\u55357?\\u56832?}", "\U0001F600"},
        {"fallback count is per group", "{\\rtf1{\\uc0 \\u233}\\u233 ?}", "\u00E9\u00E9"},
        {"ignorable destination", "{\\rtf1{\\*\\generator Riched20;}text}", "text"},
        {"known destinations",
         "{\\rtf1{\\colortbl;\\red0;}{\\info{\\title T}}{\\stylesheet{s}}body}", "body"},
        {"field result kept, instruction dropped",
         "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
        // list numbers are part of what the reader sees ("1.2" of a contract clause)
        {"list text kept", "{\\rtf1{\\listtext 1.2\\tab}Scope\\par}", "1.2\tScope\n"},
        {"picture skipped", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", "ab"},
        {"binary skipped", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", "ab"},
        {"symbols", "{\\rtf1 \\emdash\\endash\\bullet\\~\\lquote\\rquote}",
         "\u2014\u2013\u2022\u00A0\u2018\u2019"},
        {"unbalanced and truncated", "{\\rtf1 open {group \\'e", "open group e"},
        {"text after the document's group", "{\\rtf1 in}out", "in"},
    };
    for (const Case& c : cases) {
        // Both sides are optionals, so a refusal where text was expected fails like any other
        // difference, and the row's name is printed with it.
        EXPECT_EQ(RTFTextReader::plainText(c.rtf), c.text) << c.name;
    }
}

TEST(HTMLTextExtractor, LaysOutVisibleTextLikeABrowser) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    // White space at the edges of a block is dropped and runs of it inside shrink to one space,
    // but a no-break space survives next to an ordinary one. Cells are separated by a tab with
    // none after the last, so the first row gives "a", tab, "b" and a line feed. An unclosed
    // paragraph ends where the next one starts. Each byte that is not valid UTF-8 in the sample
    // becomes one U+FFFD, whereas the RTF reader decodes such bytes through the code page.
    const std::vector<Case> cases = {
        {"blocks end lines", "<h1>Title</h1><p>One</p><p>Two</p>", "Title\nOne\nTwo\n"},
        {"white space collapses", "<p>  a \n\t b  </p>", "a b\n"},
        {"inline elements join", "<p>bold <b>word</b>, <i>it</i>alic</p>", "bold word, italic\n"},
        {"line breaks", "<p>a<br>b<br><br>c</p>", "a\nb\n\nc\n"},
        {"head, script and style are hidden",
         "<html><head><title>T</title><style>p{}</style></head><body><script>x()</script>"
         "<p>shown</p><style>.y{}</style></body></html>",
         "shown\n"},
        {"list items and rows",
         "<ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b</td></tr>"
         "<tr><td>c</td></tr></table>",
         "one\ntwo\na\tb\nc\n"},
        {"preformatted text is kept", "<pre>a   b\n  c</pre>", "a   b\n  c\n"},
        {"entities", "<p>caf&eacute; &amp; &lt;tag&gt; &nbsp;x</p>", "caf\u00E9 & <tag> \u00A0x\n"},
        // found by fuzzing: bytes that are not UTF-8 passed into the text unchanged
        {"bytes that are not UTF-8", "<p>caf\xe9 \x93</p>", "caf\uFFFD \uFFFD\n"},
        {"read as UTF-8", "<p>\u00DCber</p>", "\u00DCber\n"},
        {"broken markup recovers", "<p>open <b>bold <p>next", "open bold\nnext\n"},
        // nothing is fetched and no entity is loaded from outside; as in a browser, the
        // doctype ends at its first ">"
        {"external entity",
         "<!DOCTYPE html [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><p>a&x;b</p>",
         "]>\na&x;b\n"},
        {"sub-resources are ignored",
         "<p>a<img src=\"http://127.0.0.1:9/x.png\">b</p>"
         "<iframe src=\"file:///etc/passwd\"></iframe>",
         "ab\n"},
    };
    for (const Case& c : cases) {
        // The extractor returns an optional, so the expected text is wrapped to match. A missing
        // result fails in every row, broken markup included.
        EXPECT_EQ(HTMLTextExtractor::visibleText(c.html), std::optional(c.text)) << c.name;
    }
}
