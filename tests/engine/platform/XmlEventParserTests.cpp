/*
 * Feeds small XML strings to XmlEventParser::parse and checks both the events it reports and the
 * result it returns. The Recorder handler flattens the callbacks into one string, so a whole parse
 * can be compared at once, and run() turns the string into bytes for the parser. The entity tests
 * look at what reached the handler as well as at the result, because text can be delivered before
 * a parse fails. Each parse gets a fresh Recorder, since its strings only ever grow.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "KestrovaEngine/platform/XmlEventParser.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlBombs.h"

using namespace kestrova;

namespace {

// Writes every event as text: <name a=v> for starts, "chars" for characters, </name> for ends.
class Recorder final : public XmlEventHandler {
public:
    std::string log;
    std::string text;
    // Only these names are looked up, and they are logged in this order rather than the
    // document's. An attribute outside the list, such as c:y in a later test, leaves no trace in
    // the log, so a test that needs one must add it here.
    std::vector<std::string> attributeNames{"w:val", "val", "xmlns:w", "Id"};

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override {
        log += "<" + std::string(name);
        for (const std::string& a : attributeNames) {
            if (auto v = attributes.value(a)) {
                log += " " + a + "=" + std::string(*v);
            }
        }
        log += ">";
    }
    void foundCharacters(std::string_view characters) override {
        // Appending keeps the result the same however the parser splits a run of text, for example
        // around an entity reference.
        log += characters;
        text += characters;
    }
    void didEndElement(std::string_view name) override { log += "</" + std::string(name) + ">"; }
};

XmlParseResult run(const std::string& xml, Recorder& recorder) {
    return XmlEventParser::parse(Bytes(xml.begin(), xml.end()), recorder);
}

} // namespace

TEST(XmlEventParser, NamesArriveAsWrittenWithoutNamespaceProcessing) {
    Recorder r;
    auto result = run(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="urn:w"><w:p><w:pStyle w:val="Heading1"/><w:t>A &amp; B &#x43;</w:t></w:p><p val="x"><![CDATA[hidden]]>seen</p></w:document>)",
                      r);
    ASSERT_TRUE(result.succeeded);
    // An empty element still gives a start and an end. The references arrive decoded, xmlns:w
    // counts as an ordinary attribute, and neither the CDATA text nor the line break before the
    // root is reported.
    EXPECT_EQ(r.log, "<w:document xmlns:w=urn:w><w:p><w:pStyle w:val=Heading1></w:pStyle><w:t>A "
                     "& B C</w:t></w:p><p val=x>seen</p></w:document>");
}

TEST(XmlEventParser, UndeclaredPrefixesAreNoError) {
    Recorder r;
    EXPECT_TRUE(run("<a:root><b:x c:y=\"1\">t</b:x></a:root>", r).succeeded);
    EXPECT_EQ(r.text, "t");
}

TEST(XmlEventParser, MalformedPartsFailWithADescription) {
    // In order: crossed tags, empty input, an unclosed root, no markup, an undeclared entity, a
    // repeated attribute and a second root.
    for (std::string xml : {"<a><b></a>", "", "<a>", "not xml", "<a>&undefined;</a>",
                            "<a x='1' x='2'/>", "<a/><b/>"}) {
        Recorder r;
        XmlParseResult result = run(xml, r);
        EXPECT_FALSE(result.succeeded) << xml;
        // Stops the test when there is no description, as the next line dereferences it.
        ASSERT_TRUE(result.errorDescription) << xml;
        EXPECT_FALSE(result.errorDescription->empty());
    }
}

TEST(XmlEventParser, InternalEntitiesExpandWithinLimits) {
    Recorder r;
    ASSERT_TRUE(run("<!DOCTYPE r [<!ENTITY co \"Acme Ltd\">]><r>&co; and &co;</r>", r).succeeded);
    EXPECT_EQ(r.text, "Acme Ltd and Acme Ltd");
}

TEST(XmlEventParser, EntityAmplificationFailsThePart) {
    // A billion laughs in content and in an attribute value: each must fail fast, not expand.
    std::string dtd = test::billionLaughsDoctype("lolz");
    for (std::string body : {"<lolz>&lol9;</lolz>", "<lolz a=\"&lol9;\"/>"}) {
        Recorder r;
        auto start = std::chrono::steady_clock::now();
        XmlParseResult result = run(dtd + body, r);
        auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(result.succeeded) << body;
        // Some text may arrive before the parser gives up, so the size is bounded rather than
        // required to be zero.
        EXPECT_LT(r.text.size(), 20'000'000u) << body;
        // Not a timing test: a guard that the expansion was refused rather than carried out.
        EXPECT_LT(seconds, 60.0) << body;
    }
    // One large entity referenced many times (quadratic blow-up): 300 KB that would deliver
    // 1 GB of text.
    std::string xml = "<!DOCTYPE r [<!ENTITY a \"" + std::string(10000, 'x') + "\">]><r>";
    // 30,000 references to a 10,000-character entity would expand to 300,000,000 characters,
    // fifteen times the bound checked below.
    for (int i = 0; i < 30000; ++i) {
        xml += "&a;";
    }
    Recorder r;
    XmlParseResult result = run(xml + "</r>", r);
    EXPECT_FALSE(result.succeeded);
    // Pinning the message shows that the amplification limit ended the parse, not some other error
    // in the input.
    EXPECT_EQ(result.errorDescription, "Entity expansion exceeds the allowed amplification");
    EXPECT_LT(r.text.size(), 20'000'000u);
}

TEST(XmlEventParser, ExternalEntitiesAndDtdsAreNeverLoaded) {
    test::TempDir dir;
    // The target really exists and holds a recognisable marker, so a missing file cannot be the
    // reason that nothing leaks.
    std::filesystem::path secret = dir.write("secret.txt", "TOP-SECRET");
    std::filesystem::path dtd =
        dir.write("evil.dtd", "<!ENTITY leak SYSTEM \"file://" + secret.string() +
                                  "\">"
                                  "<!ENTITY named \"FROM-DTD\">");
    const std::string cases[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret.string() + "\">]><r>a&x;b</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret.string() + "\">]><r>a&x;b</r>",
        "<!DOCTYPE r SYSTEM \"file://" + dtd.string() + "\"><r>a&named;&leak;b</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtd.string() + "\"> %p;]><r>a&named;b</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>a&x;b</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret.string() + "\">]><r a=\"&x;\">ab</r>",
    };
    for (const std::string& xml : cases) {
        Recorder r;
        XmlParseResult result = run(xml, r);
        EXPECT_EQ(r.log.find("TOP-SECRET"), std::string::npos) << xml;
        EXPECT_EQ(r.log.find("FROM-DTD"), std::string::npos) << xml;
        // Both outcomes are accepted: the parser may reject the input or carry on. If it carries
        // on, the references must contribute nothing, which leaves just "ab".
        if (result.succeeded) {
            EXPECT_EQ(r.text, "ab") << xml;
        }
    }
}
