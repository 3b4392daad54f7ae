/*
 * Checks the small pieces that reading a package rests on: resolving part paths, matching XML
 * names, collecting relationships, choosing one branch of alternate content, and wording the
 * Office errors. The path, name and error checks call plain functions and compare what they
 * return. The relationship and alternate content checks send XML text through the event parser
 * into a handler and then look at what the handler gathered. No archive is opened, so a failure
 * points at the piece itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "KestrovaEngine/ingestion/MarkupCompatibilityFilter.h"
#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/OpenXMLRelsDelegate.h"
#include "KestrovaEngine/ingestion/PackagePath.h"
#include "KestrovaEngine/ingestion/PackageXml.h"

using namespace kestrova;

namespace {

// Runs the XML through the handler and reports only whether the parser succeeded. The results stay
// in the handler, so callers assert this first and read them afterwards.
bool parse(const std::string& xml, XmlEventHandler& handler) {
    return XmlEventParser::parse(Bytes(xml.begin(), xml.end()), handler).succeeded;
}

// Joins all character data and ignores the elements, so the collected text shows exactly which
// branches got through the filter. It appends because a parser may deliver one run of text in
// several pieces.
class TextCollector final : public XmlEventHandler {
public:
    std::string text;
    void didStartElement(std::string_view, const XmlAttributes&) override {}
    void foundCharacters(std::string_view c) override { text += c; }
    void didEndElement(std::string_view) override {}
};

} // namespace

TEST(PackagePath, ResolvesAgainstTheFolder) {
    struct Case {
        const char* base;
        const char* href;
        const char* expected;
    };
    // A leading slash starts again from the package root and drops the base. Empty and "."
    // segments vanish, so "a//b/" with "./c//d/." gives "a/b/c/d". A ".." at the root has no
    // effect: from "a", the first of three removes "a", the other two do nothing, and "b" is left.
    for (Case c : {
             Case{"OEBPS", "chapter 1.xhtml", "OEBPS/chapter 1.xhtml"},
             Case{"OEBPS/Content", "../Text/c1.xhtml", "OEBPS/Text/c1.xhtml"},
             Case{"OEBPS", "/images/a.png", "images/a.png"},
             Case{"", "c1.xhtml", "c1.xhtml"},
             Case{"", "../../c1.xhtml", "c1.xhtml"},
             Case{"a", "../../../b", "b"},
             Case{"xl", "worksheets/sheet3.xml", "xl/worksheets/sheet3.xml"},
             Case{"xl", "/xl/worksheets/data.xml", "xl/worksheets/data.xml"},
             Case{"ppt/slides", "../notesSlides/notesSlide7.xml",
                  "ppt/notesSlides/notesSlide7.xml"},
             Case{"a//b/", "./c//d/.", "a/b/c/d"},
             Case{"a", "", "a"},
             Case{"a", "//x", "x"},
         }) {
        EXPECT_EQ(PackagePath::resolveZipPath(c.base, c.href), c.expected)
            << c.base << " " << c.href;
    }
    EXPECT_EQ(PackagePath::folderOf("OEBPS/content.opf"), "OEBPS");
    EXPECT_EQ(PackagePath::folderOf("a/b/c.xml"), "a/b");
    // A file at the root has the empty folder, which the cases above accept as a base, so the two
    // functions can be chained.
    EXPECT_EQ(PackagePath::folderOf("content.opf"), "");
}

TEST(PackageXml, NameMatching) {
    EXPECT_EQ(PackageXml::lowercasedName("W:pStyle"), "w:pstyle");
    // Lowercasing goes beyond ASCII: the two UTF-8 bytes of a capital A with diaeresis become
    // those of the small letter.
    EXPECT_EQ(PackageXml::lowercasedName("\xC3\x84X"), "\xC3\xA4x");
    EXPECT_TRUE(PackageXml::hasLocalName("x:row", "row"));
    EXPECT_TRUE(PackageXml::hasLocalName("row", "row"));
    // Ending in the wanted name is not enough; it must be the whole name or follow a colon.
    EXPECT_FALSE(PackageXml::hasLocalName("arrow", "row"));
    // Both strings are four characters long, so there is no room for a colon before the wanted
    // name. The next line shows that an empty prefix is accepted.
    EXPECT_FALSE(PackageXml::hasLocalName(":row", "rows"));
    EXPECT_TRUE(PackageXml::hasLocalName(":row", "row"));
}

TEST(OpenXMLRelsDelegate, IdsAndTargets) {
    OpenXMLRelsDelegate rels;
    ASSERT_TRUE(parse(R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/>
  <Relationship Id="rId2" Type="t"/>
  <Relationship Id="" Type="t" Target="nothing.xml"/>
  <Relationship Id="rId3" Target=""/>
  <pr:Relationship Id="rId4" Target="first.xml"/>
  <RELATIONSHIP Id="rId4" Target="second.xml"/>
  <Relationship id="rId5" target="lower-case attribute names are not read"/>
</Relationships>)",
                      rels));
    // An entry needs a non-empty Id and a non-empty Target, so rId2, rId3 and the one with an
    // empty Id are left out. Element names match with a prefix or in capitals, while attribute
    // names must match in case, which drops rId5. When rId4 comes twice, the later target wins.
    EXPECT_EQ(rels.targetsById, (std::unordered_map<std::string, std::string>{
                                    {"rId1", "worksheets/sheet1.xml"}, {"rId4", "second.xml"}}));
}

TEST(MarkupCompatibilityFilter, OnlyTheFirstBranchIsRead) {
    struct Case {
        const char* what;
        const char* xml;
        const char* text;
    };
    for (Case c : {
             Case{"choice then fallback",
                  "<r>a<mc:AlternateContent><mc:Choice Requires=\"wps\">B</mc:Choice>"
                  "<mc:Fallback>B</mc:Fallback></mc:AlternateContent>c</r>",
                  "aBc"},
             Case{"two choices",
                  "<r><mc:AlternateContent><mc:Choice>1</mc:Choice><mc:Choice>2"
                  "</mc:Choice><mc:Fallback>3</mc:Fallback></mc:AlternateContent></r>",
                  "1"},
             Case{"only a fallback",
                  "<r><mc:AlternateContent><mc:Fallback>F</mc:Fallback>"
                  "</mc:AlternateContent></r>",
                  "F"},
             Case{"nested blocks",
                  "<r><x:AlternateContent><x:Choice>A<x:AlternateContent><x:Choice>B</x:Choice>"
                  "<x:Fallback>b</x:Fallback></x:AlternateContent>C</x:Choice><x:Fallback>"
                  "<x:AlternateContent><x:Choice>no</x:Choice></x:AlternateContent>"
                  "</x:Fallback></x:AlternateContent>D</r>",
                  "ABCD"},
             Case{"a choice element elsewhere is ordinary",
                  "<r><Choice>x</Choice><Fallback>y"
                  "</Fallback></r>",
                  "xy"},
         }) {
        TextCollector collector;
        // The filter stands between the parser and the collector and passes on only the events of
        // the chosen branch. In the nested case the inner choice gives B between A and C, the
        // outer fallback is dropped together with the block inside it, and D follows, which makes
        // "ABCD".
        MarkupCompatibilityFilter filter(collector);
        ASSERT_TRUE(parse(c.xml, filter)) << c.what;
        EXPECT_EQ(collector.text, c.text) << c.what;
    }
}

TEST(OfficeParserError, Descriptions) {
    EXPECT_EQ(OfficeParserError::fileNotFound("/tmp/a b.docx").errorDescription(),
              "Office document file not found at /tmp/a b.docx");
    EXPECT_EQ(OfficeParserError::invalidArchive("x").errorDescription(),
              "Invalid Office document archive: x");
    EXPECT_EQ(OfficeParserError::missingContent("word/document.xml not found").errorDescription(),
              "Missing expected content inside Office archive: word/document.xml not found");
    EXPECT_EQ(OfficeParserError::parsingFailed("bad").errorDescription(),
              "Failed to parse Office document XML: bad");
    EXPECT_EQ(OfficeParserError::missingContent("a"), OfficeParserError::missingContent("a"));
    // The detail is the same on both sides, so equality has to take the kind of error into account
    // as well.
    EXPECT_FALSE(OfficeParserError::missingContent("a") == OfficeParserError::parsingFailed("a"));
}
