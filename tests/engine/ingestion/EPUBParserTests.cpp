/*
 * Builds small EPUB books in memory and checks the sections, chapter names and errors that
 * EPUBDocumentParser produces. A book is read along a chain: container.xml names the package
 * document, its manifest maps ids to files, and its spine gives the reading order of the chapters.
 * The string helpers create one link of that chain each, and the fixture zips, parses and reduces
 * the result to pairs of badge and text. Entity repair and href decoding are also tested directly
 * through the static functions that do them.
 */
#include <gtest/gtest.h>

#include <string>

#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "KestrovaEngine/ingestion/EPUBOpfDelegate.h"
#include "tests/support/ChunkSummary.h"
#include "tests/support/TempDir.h"
#include "tests/support/Thrown.h"
#include "tests/support/XmlBombs.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::badgesAndTexts;
using kestrova::test::TempDir;
using kestrova::test::ZipWriter;
using Units = std::vector<std::pair<std::string, std::string>>;

namespace {

const std::string S = "\u00A7 ";

// The default path is where chapter() and several tests store their package document; the two must
// change together. Passing another path makes a container that points elsewhere, even at an entry
// the archive lacks.
std::string container(const std::string& path = "OEBPS/content.opf") {
    return "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
           "full-path=\"" +
           path + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

// A package document with one manifest item per (id, href) and the spine given as idrefs.
std::string opf(const std::vector<std::pair<std::string, std::string>>& items,
                const std::vector<std::string>& spine) {
    // The title "Book" turns up in none of the expected results: a chapter without a title or
    // heading of its own is named by its number, not after the package.
    std::string out =
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
        "<metadata><dc:title xmlns:dc=\"dc\">Book</dc:title></metadata><manifest>";
    for (const auto& [id, href] : items) {
        out +=
            "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"application/xhtml+xml\"/>";
    }
    out += "</manifest><spine>";
    // The idrefs are not checked against the items, so a test can repeat an id or name one that
    // the manifest does not have.
    for (const std::string& idref : spine) {
        out += "<itemref idref=\"" + idref + "\"/>";
    }
    return out + "</spine></package>";
}

// The DOCTYPE refers to no DTD, so names such as &nbsp; are undeclared for an XML reader, which
// knows just the five predefined ones. Chapters that use them depend on the repair step before
// reading.
std::string xhtml(const std::string& body, const std::string& head = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE html><html "
           "xmlns=\"http://www.w3.org/1999/xhtml\"><head>" +
           head + "</head><body>" + body + "</body></html>";
}

class EPUBParserTest : public ::testing::Test {
protected:
    TempDir dir;
    EPUBDocumentParser parser;

    Units units(const ZipWriter& zip) {
        std::vector<DocumentChunk> chunks = parser.parse(zip.writeTo(dir.file("b.epub")), "book");
        // Checks the chunk indices of each book that goes through here, so the tests need to
        // compare only badges and texts. An empty result passes too.
        EXPECT_EQ(test::indexProblems(chunks, "book"), "");
        return badgesAndTexts(chunks);
    }
    // A book whose one chapter is the given XHTML.
    Units chapter(const std::string& content) {
        ZipWriter zip;
        // The EPUB container format wants this entry uncompressed and first. The parser does not
        // insist on it: books in later tests leave it out and are still read.
        zip.addStored("mimetype", "application/epub+zip");
        zip.add("META-INF/container.xml", container());
        zip.add("OEBPS/content.opf", opf({{"c1", "c1.xhtml"}}, {"c1"}));
        zip.add("OEBPS/c1.xhtml", content);
        return units(zip);
    }
};

// The error a call throws (a failing check when it throws none).
template <typename Call> EPUBParserError thrown(Call&& call) {
    // Works for EPUBParserError as the helper of the same name does for Office errors: a call that
    // does not throw one fails the check, and the test carries on with the fallback value.
    std::optional<EPUBParserError> error = test::thrownError<EPUBParserError>(call);
    EXPECT_TRUE(error) << "no EPUBParserError";
    return error.value_or(EPUBParserError::parsingFailed("none"));
}

} // namespace

TEST_F(EPUBParserTest, SectionsAtHeadings) {
    EXPECT_EQ(
        chapter(xhtml("<p>Opening words.</p><h2>First</h2><p>One.</p><h2>Second</h2><p>Two.</p>",
                      "<title>Doc Title</title>")),
        (Units{{S + "Doc Title", "Opening words."},
               {S + "First", "First\n\nOne."},
               {S + "Second", "Second\n\nTwo."}}));
    // A title directly followed by a heading gives no empty section for the title.
    EXPECT_EQ(chapter(xhtml("<h1>Only</h1><p>Body</p>", "<title>T</title>")),
              (Units{{S + "Only", "Only\n\nBody"}}));
    // Without a title, paragraphs before the first heading open that heading's section.
    EXPECT_EQ(chapter(xhtml("<p>Before.</p><h3>Head</h3><p>After.</p>")),
              (Units{{S + "Head", "Before.\n\nHead\n\nAfter."}}));
    // Loose text right before a heading is dropped; inside a block it stays, with inline
    // elements flowing and inner line breaks kept.
    EXPECT_EQ(
        chapter(xhtml(
            "<p>Kept <em>inline</em> text<br/>next line</p>loose<h2>H</h2>"
            "<div>In <a href=\"#\">div</a></div><li>item</li><blockquote>quote</blockquote>")),
        (Units{{S + "H", "Kept inline text\nnext line\n\nH\n\nIn div\n\nitem\n\nquote"}}));
    // Without any heading or title the section is named after the chapter's place.
    EXPECT_EQ(chapter(xhtml("<p>Plain.</p>")), (Units{{S + "Chapter 1", "Plain."}}));
    // An empty title element names nothing.
    EXPECT_EQ(chapter(xhtml("<p>Plain.</p>", "<title> </title>")),
              (Units{{S + "Chapter 1", "Plain."}}));
    // h7 and hx are treated as inline elements: they start no section and their texts join without
    // a space. The blank h2 starts nothing either, so both paragraphs stay in "Chapter 1".
    EXPECT_EQ(chapter(xhtml("<p><h7>not a heading</h7><hx>nor this</hx></p><h2> </h2><p>p</p>")),
              (Units{{S + "Chapter 1", "not a headingnor this\n\np"}}));
}

TEST_F(EPUBParserTest, StylesAndScriptsAreNotText) {
    const std::string head =
        "<title>Styled</title><style type=\"text/css\">p { color: red; }</style>"
        "<script>var secret = 1;</script>";
    // The style element inside the second paragraph vanishes without splitting it: "Also " and
    // "visible." still form one paragraph.
    EXPECT_EQ(
        chapter(xhtml(
            "<p>Visible.</p><script type=\"text/javascript\">//<![CDATA[\nalert(1)\n//]]></script>"
            "<p>Also <style>.x{}</style>visible.</p>",
            head)),
        (Units{{S + "Styled", "Visible.\n\nAlso visible."}}));
    // The same holds in the fallback for a chapter that is not well-formed.
    Units broken = chapter("<html><head>" + head +
                           "</head><body><p>Visible<br></p><STYLE>b{}</STYLE>"
                           "<p>end</body></html>");
    // Must be an ASSERT, because the checks below read broken[0].
    ASSERT_EQ(broken.size(), 1u);
    // The chapter has no heading, so the fallback takes the name from the title element.
    EXPECT_EQ(broken[0].first, S + "Styled");
    EXPECT_EQ(broken[0].second.find("color"), std::string::npos) << broken[0].second;
    EXPECT_EQ(broken[0].second.find("secret"), std::string::npos) << broken[0].second;
    // The upper-case STYLE element shows that the fallback ignores case in tag names.
    EXPECT_EQ(broken[0].second.find("b{}"), std::string::npos) << broken[0].second;
    EXPECT_NE(broken[0].second.find("Visible"), std::string::npos);
    EXPECT_NE(broken[0].second.find("end"), std::string::npos);
}

TEST_F(EPUBParserTest, FallbackForChaptersThatAreNotWellFormed) {
    // The fallback returns the chapter as one section and turns each tag into one space. Four tags
    // stand between "Title" and "Big", hence four spaces; "Big" has its own space plus one for
    // <b>, hence two. The badge comes from the h1, which wins over the title, and has its spaces
    // collapsed to "Big One".
    EXPECT_EQ(
        chapter("<html><head><title>Title</title></head><body><h1 class=\"c\">Big <b>One</b></h1>"
                "<p>unclosed<p>text</body></html>"),
        (Units{{S + "Big One", "Title    Big  One   unclosed text"}}));
    EXPECT_EQ(chapter("<html><body><p>no title<p>at all</body></html>"),
              (Units{{S + "Chapter 1", "no title at all"}}));
    // A chapter made of tags alone leaves nothing after trimming and gives no section.
    EXPECT_TRUE(chapter("<html><body><p></body>").empty());
    // A chapter of entity bombs is refused by the reader and read by the fallback, whole.
    Units bomb =
        chapter(test::billionLaughsDoctype("html") + "<html><body><p>&lol9;</p></body></html>");
    ASSERT_EQ(bomb.size(), 1u);
    // Expanding the nested entities would go far beyond this limit, so a small text shows that the
    // fallback left them unexpanded.
    EXPECT_LT(bomb[0].second.size(), 10000u);
}

TEST_F(EPUBParserTest, EntitiesAreRepairedBeforeReading) {
    // Unknown names, and &hearts; with them, become a space instead of failing the chapter. After
    // "AB" come a typed space, one for &unknown;, another typed one and one for &hearts;, which
    // makes the four before "x".
    EXPECT_EQ(
        chapter(xhtml("<p>A&nbsp;B&mdash;C &amp; &lt;D&gt; &#65;&#x42; &unknown; &hearts;x</p>")),
        (Units{{S + "Chapter 1", "A B\u2014C & <D> AB    x"}}));
    Bytes in = [] {
        std::string s = "&nbsp;&ensp;&emsp;&thinsp;&frac34;&copy;&foo1;&amp;&#12;&#xAf;&Amp;&sect";
        return Bytes(s.begin(), s.end());
    }();
    // The four space entities become plain spaces, while &frac34; and &copy; become their
    // characters. &amp; and numeric references pass through unchanged for the XML reader to
    // resolve; decoding &amp; here would leave a bare ampersand in the markup. Names are
    // case-sensitive, so &Amp; counts as unknown and becomes a space, and &sect without its
    // semicolon is left alone.
    Bytes out = EPUBDocumentParser::sanitizeXHTMLData(in);
    EXPECT_EQ(std::string(out.begin(), out.end()), "    \u00BE\u00A9 &amp;&#12;&#xAf; &sect");
    // Bytes that are not UTF-8 are read as ISO Latin-1.
    Bytes latin1{'c', 'a', 'f', 0xE9};
    // 0xE9 opens a three-byte sequence in UTF-8, and here nothing follows it, so the input is not
    // valid UTF-8. The output is: the single byte comes back as the two-byte form of the same
    // letter.
    Bytes repaired = EPUBDocumentParser::sanitizeXHTMLData(latin1);
    EXPECT_EQ(std::string(repaired.begin(), repaired.end()), "caf\u00E9");
}

TEST_F(EPUBParserTest, SpineManifestAndPaths) {
    ZipWriter zip;
    // Of the three rootfiles the last one has to be used: the first names an entry that is not in
    // the archive and the second has an empty path.
    zip.add("META-INF/container.xml",
            "<container><rootfiles><rootfile full-path=\"wrong.opf\"/><rootfile full-path=\"\"/>"
            "<rootfile full-path=\"OEBPS/Content/book.opf\"/></rootfiles></container>");
    // Hrefs are resolved from the package's folder, OEBPS/Content. Item "a" loses its fragment and
    // has %20 decoded, giving OEBPS/Text/c 1.xhtml; "c" starts at the archive root; "d" climbs
    // three levels where there are two, and the extra step is ignored, giving x/c4.xhtml. The
    // spine's "nothing" has no manifest item and "b" has no file, so both are passed over without
    // using up a chapter number.
    zip.add("OEBPS/Content/book.opf", opf({{"a", "../Text/c%201.xhtml#frag"},
                                           {"b", "missing.xhtml"},
                                           {"c", "/Root/c3.xhtml"},
                                           {"d", "../../../x/c4.xhtml"},
                                           {"e", "c5%zz.xhtml"}},
                                          {"a", "nothing", "b", "c", "d", "a", "e"}));
    zip.add("OEBPS/Text/c 1.xhtml", xhtml("<p>first</p>"));
    zip.add("Root/c3.xhtml", xhtml("<p>third</p>"));
    zip.add("x/c4.xhtml", xhtml("<p>fourth</p>"));
    zip.add("OEBPS/Content/c5%zz.xhtml", xhtml("<p>undecodable name</p>"));
    // The second "a" names a chapter already read: it is skipped and numbers no chapter.
    EXPECT_EQ(units(zip), (Units{{S + "Chapter 1", "first"},
                                 {S + "Chapter 2", "third"},
                                 {S + "Chapter 3", "fourth"},
                                 {S + "Chapter 4", "undecodable name"}}));
    EXPECT_EQ(EPUBOpfDelegate::withoutFragmentDecoded("a%20b.xhtml#x"), "a b.xhtml");
    EXPECT_EQ(EPUBOpfDelegate::withoutFragmentDecoded("%C3%A4.xhtml"), "\u00E4.xhtml");
    // %FF decodes to a byte that is not valid UTF-8, so the escape is kept as written. The same
    // goes for a percent sign without two hex digits after it.
    EXPECT_EQ(EPUBOpfDelegate::withoutFragmentDecoded("%FF.xhtml"), "%FF.xhtml");
    EXPECT_EQ(EPUBOpfDelegate::withoutFragmentDecoded("100%"), "100%");
}

// A tiny book can name one chapter thousands of times: each chapter is read once, however it
// is named, and chapters whose entries share one compressed stream are not read at all.
TEST_F(EPUBParserTest, EachChapterIsReadOnce) {
    ZipWriter zip;
    zip.add("META-INF/container.xml", container());
    std::vector<std::string> spine;
    // Gives 800 spine entries for at most three chapters. "alias" spells the path of "one"
    // differently, and both lead to OEBPS/one.xhtml, so repeats must be recognised by the resolved
    // path and not by id or href.
    for (int i = 0; i < 200; ++i) {
        spine.insert(spine.end(), {"one", "alias", "two", "shared"});
    }
    zip.add("OEBPS/content.opf", opf({{"one", "one.xhtml"},
                                      {"alias", "./sub/../one.xhtml#again"},
                                      {"two", "two.xhtml"},
                                      {"shared", "copy.xhtml"}},
                                     spine));
    zip.add("OEBPS/one.xhtml", xhtml("<p>first chapter</p>"));
    zip.add("OEBPS/two.xhtml", xhtml("<p>second chapter</p>"));
    // The copy is taken before copy.xhtml is added, so zip itself stays without that entry and can
    // receive the sharing one further down.
    ZipWriter named = zip;
    named.add("OEBPS/copy.xhtml", xhtml("<p>a copy of its own</p>"));
    EXPECT_EQ(units(named), (Units{{S + "Chapter 1", "first chapter"},
                                   {S + "Chapter 2", "second chapter"},
                                   {S + "Chapter 3", "a copy of its own"}}));

    // A record with a name of its own that points at the data of chapter two: the book fails,
    // since the copy could name one large chapter many times over.
    ZipWriter::Entry copy("OEBPS/copy.xhtml", xhtml("<p>second chapter</p>"));
    // Index of two.xhtml, counted from zero in the order of the add calls: container, package,
    // one, two. Adding another entry before it means changing this number.
    copy.dataOfEntry = 3;
    zip.add(copy);
    EXPECT_EQ(thrown([&] { units(zip); }).errorDescription(),
              "Invalid EPUB archive: The part 'OEBPS/two.xhtml' shares its bytes with another "
              "part of the archive; each part must have bytes of its own.");
}

TEST_F(EPUBParserTest, Failures) {
    std::filesystem::path missing = dir.file("none.epub");
    EXPECT_EQ(thrown([&] { parser.parse(missing, "b"); }), EPUBParserError::fileNotFound(missing));
    EXPECT_EQ(EPUBParserError::fileNotFound(missing).errorDescription(),
              "EPUB file not found at " + missing.string());
    EXPECT_EQ(thrown([&] { parser.parse(dir.write("t.epub", "text"), "b"); }).errorDescription(),
              "Invalid EPUB archive: The file is not a valid ZIP archive or the central directory "
              "was not found.");

    struct Case {
        const char* what;
        ZipWriter zip;
        std::string description;
    };
    std::vector<Case> cases;
    cases.push_back({"no container", ZipWriter().add("mimetype", "application/epub+zip"),
                     "Missing META-INF/container.xml in EPUB: META-INF/container.xml not found"});
    cases.push_back(
        {"container without a path",
         ZipWriter().add("META-INF/container.xml", "<container><rootfiles/></container>"),
         "Missing OPF rootfile in EPUB: Failed to find rootfile path in container.xml"});
    // The path "a.opf" is present, but the XML is never closed, so it is not used and the error is
    // the same as for a container without any path.
    cases.push_back(
        {"malformed container",
         ZipWriter().add("META-INF/container.xml", "<container><rootfile full-path=\"a.opf\">"),
         "Missing OPF rootfile in EPUB: Failed to find rootfile path in container.xml"});
    cases.push_back({"rootfile missing",
                     ZipWriter().add("META-INF/container.xml", container("x/y.opf")),
                     "Missing OPF rootfile in EPUB: Rootfile 'x/y.opf' not found in archive"});
    for (Case& c : cases) {
        EXPECT_EQ(thrown([&] {
                      parser.parse(c.zip.writeTo(dir.file("f.epub")), "b");
                  }).errorDescription(),
                  c.description)
            << c.what;
    }
    // A broken package document fails the whole book, unlike a broken chapter, which has a
    // fallback. Only the start of the description is compared, leaving the detail after the colon
    // open.
    ZipWriter badOpf;
    badOpf.add("META-INF/container.xml", container());
    badOpf.add("OEBPS/content.opf", "<package><manifest>");
    EPUBParserError e = thrown([&] { parser.parse(badOpf.writeTo(dir.file("o.epub")), "b"); });
    EXPECT_EQ(e.code(), EPUBParserError::Code::parsingFailed);
    EXPECT_TRUE(e.errorDescription().starts_with("Failed to parse EPUB metadata or chapters: "));

    // A well-formed package with no items and no spine is not an error; it simply gives no chunks.
    ZipWriter empty;
    empty.add("META-INF/container.xml", container());
    empty.add("OEBPS/content.opf", opf({}, {}));
    EXPECT_TRUE(units(empty).empty());
}
