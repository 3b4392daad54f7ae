#include <gtest/gtest.h>

#include "KestrovaEngine/retrieval/NameTagger.h"
#include "KestrovaEngine/retrieval/PhoneNumberDetector.h"
#include "KestrovaEngine/retrieval/PostalAddressDetector.h"

using namespace kestrova;

namespace {

// Each detected span as "P:" (person), "O:" (organisation), "A:" (address) or "T:" (telephone)
// followed by its text.
std::vector<std::string> detected(const PIIEntityDetector& detector, const std::string& text) {
    std::u16string u = unicode::toUtf16(text);
    std::string utf8 = unicode::toUtf8(u);
    std::vector<std::string> out;
    for (const PIIEntity& e : detector.detect(PIIText{utf8, u})) {
        const char* kind = e.kind == PIIEntityKind::personalName       ? "P:"
                           : e.kind == PIIEntityKind::organizationName ? "O:"
                           : e.kind == PIIEntityKind::postalAddress    ? "A:"
                                                                       : "T:";
        out.push_back(kind + unicode::toUtf8(u.substr(e.range.location, e.range.length)));
    }
    return out;
}

struct Case {
    std::string text;
    std::vector<std::string> expected;
};

void expectAll(const PIIEntityDetector& detector, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(detected(detector, c.text), c.expected) << c.text;
    }
}

} // namespace

TEST(NameTagger, FindsWhatItsHeaderPromisesAndMissesTheRest) {
    expectAll(NameTagger(),
              {
                  {"Signed by Ms. Jane Q. Public today.", {"P:Jane Q. Public"}},
                  {"Dr. Ayala and Judge Rivera agreed.", {"P:Ayala", "P:Rivera"}},
                  {"John F. Kennedy Jr. spoke.", {"P:John F. Kennedy Jr."}},
                  {"Maria de la Cruz and Mary-Jane O'Brien",
                   {"P:Maria de la Cruz", "P:Mary-Jane O'Brien"}},
                  {"JOHN SMITH for ACME CORP.", {"P:JOHN SMITH", "O:ACME CORP."}},
                  {"Acme, Inc. and Beta Widgets LLC", {"O:Acme, Inc.", "O:Beta Widgets LLC"}},
                  {"Johnson & Johnson LLP", {"O:Johnson & Johnson LLP"}},
                  {"at Bank of America, N.A. today", {"O:Bank of America, N.A."}},
                  {"the University of Chicago Press", {"O:University of Chicago Press"}},
                  {"The Acme Corporation shall pay.", {"O:Acme Corporation"}},
                  {"John Smith and Acme Holdings LLC", {"P:John Smith", "O:Acme Holdings LLC"}},
                  {"Signed by Robert Johnson. Acme Corporation agrees.",
                   {"P:Robert Johnson", "O:Acme Corporation"}},
                  {"Zoë Müller-Lüdenscheidt GmbH", {"O:Zoë Müller-Lüdenscheidt GmbH"}},
                  // Misses, as written down in the header.
                  {"Okonkwo testified.", {}},
                  {"Sarah agreed.", {}},
                  {"Acme agrees to pay Google.", {}},
                  {"john smith, in lower case", {}},
                  {"A Bank alone names nothing.", {}},
                  // Denver, CO is a city and a state, not a company.
                  {"Denver CO 80202", {}},
                  // Over-masking that the header admits.
                  {"Grace Period applies.", {"P:Grace Period"}},
                  {"", {}},
              });
}

TEST(NameTagger, APersonClosingAListOfCompaniesIsStillAPerson) {
    expectAll(
        NameTagger(),
        {
            {"Clarus Management L.L.C. and Stephen A. Schwarzman, on behalf of",
             {"O:Clarus Management L.L.C.", "P:Stephen A. Schwarzman"}},
            {"Acme Holdings, Inc., and John Smith agree.",
             {"O:Acme Holdings, Inc.", "P:John Smith"}},
            {"Acme Inc., Beta Widgets LLC, Gamma Trust and Mary I. Jones sign.",
             {"O:Acme Inc.", "O:Beta Widgets LLC", "O:Gamma Trust", "P:Mary I. Jones"}},
            {"Stephen A. Schwarzman and Acme Holdings LLC",
             {"P:Stephen A. Schwarzman", "O:Acme Holdings LLC"}},
            {"Acme Inc., Beta Widgets LLC and Gamma Corp. agree.",
             {"O:Acme Inc.", "O:Beta Widgets LLC", "O:Gamma Corp."}},
            // A signature block repeats the name; each copy is a whole name.
            {"/s/ Stephen A. Schwarzman Stephen A. Schwarzman",
             {"P:Stephen A. Schwarzman", "P:Stephen A. Schwarzman"}},
            {"Mr. A. Okafor signed.", {"P:A. Okafor"}},
            {"Maria de la Cruz John Smith", {"P:Maria de la Cruz", "P:John Smith"}},
            // Given names inside one name stay together.
            {"Mary Ann Smith and Robert Lee Thomas", {"P:Mary Ann Smith", "P:Robert Lee Thomas"}},
        });
}

TEST(PostalAddressDetector, StreetLinesBoxesAndCityLines) {
    expectAll(
        PostalAddressDetector(),
        {
            {"Ship to 1600 Pennsylvania Avenue NW, Washington, DC 20500 now.",
             {"A:1600 Pennsylvania Avenue NW, Washington, DC 20500"}},
            {"At 221B Baker Street, Apt 4, Springfield, IL 62704.",
             {"A:221B Baker Street, Apt 4, Springfield, IL 62704"}},
            {"350 Fifth Ave., Suite 3300\nNew York, NY 10118-0110 only",
             {"A:350 Fifth Ave., Suite 3300\nNew York, NY 10118-0110"}},
            {"Mail: P.O. Box 4410, Austin, TX 78765.", {"A:P.O. Box 4410, Austin, TX 78765"}},
            {"Post Office Box 77 is closed", {"A:Post Office Box 77"}},
            {"1 Infinite Loop Cupertino, CA 95014", {"A:1 Infinite Loop Cupertino, CA 95014"}},
            {"10 W 42nd St #12 New York, New York 10036",
             {"A:10 W 42nd St #12 New York, New York 10036"}},
            {"12 Oak Lane 60614", {"A:12 Oak Lane 60614"}},
            {"See 10 Main St. for details", {"A:10 Main St."}},
            // Misses, as written down in the header.
            {"One Microsoft Way, Redmond, WA 98052", {}},
            {"10 Downing, London", {}},
            {"12 main street", {}},
            {"Section 4 Stanford University", {}},
            {"Pay 30 Days after notice", {}},
        });
}

TEST(PhoneNumberDetector, PossibleUSNumbersWithUtf16Offsets) {
    expectAll(PhoneNumberDetector(),
              {
                  {"Call (555) 123-4567 today.", {"T:(555) 123-4567"}},
                  {"555-0100 or +1 212 555 0147", {"T:555-0100", "T:+1 212 555 0147"}},
                  {"😀é 312.555.0142", {"T:312.555.0142"}},
                  {"Rent $1,250.00 due 2024-01-15, Section 12.3, ZIP 60614", {}},
                  {"", {}},
              });
}
