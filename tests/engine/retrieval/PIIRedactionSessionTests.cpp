#include <gtest/gtest.h>

#include "KestrovaEngine/retrieval/PIIRedactionSession.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using unicode::Utf16Range;

namespace {

// Reports the spans of fixed substrings wherever they occur (UTF-16 offsets).
class FakeDetector final : public PIIEntityDetector {
public:
    FakeDetector(std::vector<std::pair<std::u16string, PIIEntityKind>> spans)
        : m_spans(std::move(spans)) {}
    std::vector<PIIEntity> detect(const PIIText& text) const override {
        std::vector<PIIEntity> found;
        for (const auto& [needle, kind] : m_spans) {
            for (std::size_t at = text.utf16.find(needle); at != std::u16string_view::npos;
                 at = text.utf16.find(needle, at + 1)) {
                found.push_back({{at, needle.size()}, kind});
            }
        }
        return found;
    }

private:
    std::vector<std::pair<std::u16string, PIIEntityKind>> m_spans;
};

std::shared_ptr<const PIIDetectors>
fakes(std::vector<std::pair<std::u16string, PIIEntityKind>> data,
      std::vector<std::pair<std::u16string, PIIEntityKind>> names) {
    auto d = std::make_shared<PIIDetectors>();
    d->dataDetectors = {std::make_shared<FakeDetector>(std::move(data))};
    d->nameTagger = std::make_shared<FakeDetector>(std::move(names));
    return d;
}

std::shared_ptr<const PIIDetectors> none() {
    return std::make_shared<PIIDetectors>();
}

constexpr auto person = PIIEntityKind::personalName;
constexpr auto org = PIIEntityKind::organizationName;
constexpr auto phone = PIIEntityKind::phoneNumber;
constexpr auto address = PIIEntityKind::postalAddress;

} // namespace

TEST(PIIRedaction, PatternRules) {
    struct Case {
        std::string text;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"SSN 123-45-6789.", "SSN [SSN_1]."},
        {"Not 0123-45-6789", "Not 0123-45-6789"},
        {"Mail a.b+c@example.co.uk now", "Mail [EMAIL_1] now"},
        {"Host 10.0.0.1 up", "Host [IP_1] up"},
        {"Bad 256.1.1.1", "Bad 256.1.1.1"},
        {"Card 4111 1111 1111 1111.", "Card [CARD_1]."},
        {"Card 4111-1111-1111-1111.", "Card [CARD_1]."},
        {"Card 4111111111111111.", "Card [CARD_1]."},
        {"Mixed 4111 1111-1111 1111", "Mixed 4111 1111-1111 1111"},
        {"Zeros 0000000000000000", "Zeros 0000000000000000"},
        {"Fails 4111111111111112", "Fails 4111111111111112"},
        {"Key sk-proj-abcdefghijklmnopqrstuv1234", "Key [SECRET_1]"},
        {"Key sk-abcdefghijklmnopqrst", "Key [SECRET_1]"},
        {"Token ghp_abcdefghijklmnopqrstuvwxyz0123", "Token [SECRET_1]"},
        {"Id AKIAABCDEFGHIJKLMNOP here", "Id [SECRET_1] here"},
        {"Id AKIAABCDEFGHIJKLMNOPQ here", "Id AKIAABCDEFGHIJKLMNOPQ here"},
        {"G AIzaSyA-1234567890abcdefghijklmnopqrs", "G [SECRET_1]"},
        {"Short sk-abc", "Short sk-abc"},
        {"Nothing to see here.", "Nothing to see here."},
        {"", ""},
    };
    for (const Case& c : cases) {
        PIIRedactionSession session(none());
        EXPECT_EQ(session.redact(c.text), c.expected) << c.text;
    }
}

TEST(PIIRedaction, OverlapsAreWonByPriorityThenStartThenLength) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::u16string, PIIEntityKind>> data;
        std::vector<std::pair<std::u16string, PIIEntityKind>> names;
        std::string text;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"name inside an e-mail loses to the e-mail",
         {},
         {{u"Jane Roe", person}, {u"jane", person}},
         "Jane Roe wrote from jane@roe.org.",
         "[PERSON_1] wrote from [EMAIL_1]."},
        {"phone beats a name over the same digits",
         {{u"555 0100", phone}},
         {{u"Call 555", org}},
         "Call 555 0100",
         "Call [PHONE_1]"},
        {"equal priority: the earlier start wins",
         {{u"12 Oak Street Springfield", address}, {u"Springfield 555-0100", phone}},
         {},
         "At 12 Oak Street Springfield 555-0100",
         "At [ADDRESS_1] 555-0100"},
        {"equal start: the longer wins",
         {{u"555-0100", phone}, {u"555-0100 ext 7", address}},
         {},
         "x 555-0100 ext 7",
         "x [ADDRESS_1]"},
        {"equal span: ADDRESS sorts before PHONE",
         {{u"Suite 555", phone}, {u"Suite 555", address}},
         {},
         "Suite 555",
         "[ADDRESS_1]"},
        {"an SSN beats a phone over the same digits",
         {{u"123-45-6789", phone}},
         {},
         "123-45-6789",
         "[SSN_1]"},
        {"names of one letter or of digits only are skipped",
         {},
         {{u"J", person}, {u"\u0663\u0664", org}, {u" 42 ", person}},
         "J said \u0663\u0664 and 42 ok",
         "J said \u0663\u0664 and 42 ok"},
        {"the whole range is replaced, white space at its ends included",
         {},
         {{u" Ann Lee ", person}},
         "Hi Ann Lee here",
         "Hi[PERSON_1]here"},
        {"an existing placeholder is never masked",
         {},
         {{u"PERSON", org}, {u"Bo Ek", person}},
         "[PERSON_1] met Bo Ek",
         "[PERSON_1] met [PERSON_2]"},
        {"spans outside the BMP are counted in UTF-16 units",
         {},
         {{u"Zoë Ng", person}},
         "😀😀 Zoë Ng 😀",
         "😀😀 [PERSON_1] 😀"},
    };
    for (const Case& c : cases) {
        PIIRedactionSession session(fakes(c.data, c.names));
        EXPECT_EQ(session.redact(c.text), c.expected) << c.name;
    }
}

TEST(PIIRedaction, OneSessionNumbersByAppearanceAndReusesPlaceholders) {
    PIIRedactionSession session(fakes(
        {}, {{u"Ann  Lee", person}, {u"Ann Lee", person}, {u"Bo Ek", person}, {u"Acme", org}}));
    std::string system = session.redact("Assist Ann Lee.");
    std::string passage = session.redact("Bo Ek and Ann  Lee of Acme.");
    std::string question = session.redact("Where is Ann Lee?");
    EXPECT_EQ(system, "Assist [PERSON_1].");
    EXPECT_EQ(passage, "[PERSON_2] and [PERSON_1] of [ORG_1].");
    EXPECT_EQ(question, "Where is [PERSON_1]?");
    EXPECT_EQ(session.countsByCategory().at(PIICategory::person), 4);
    EXPECT_EQ(session.countsByCategory().at(PIICategory::organization), 1);
    EXPECT_EQ(session.totalRedactedCount(), 5);
    // The placeholder restores as the form masked first.
    EXPECT_EQ(session.reverseMap().at("[PERSON_1]"), "Ann Lee");
    EXPECT_EQ(session.restore(passage), "Bo Ek and Ann Lee of Acme.");
    EXPECT_EQ(session.restore("[PERSON_9] and [ORG_1]"), "[PERSON_9] and Acme");
}

TEST(PIIRedaction, ForeignPlaceholdersAreReservedAndUnchangedTextLeavesNoTrace) {
    PIIRedactionSession session(fakes({}, {{u"Bo Ek", person}}));
    EXPECT_EQ(session.redact("Earlier: [PERSON_1] and [PERSON_3]."),
              "Earlier: [PERSON_1] and [PERSON_3].");
    EXPECT_EQ(session.totalRedactedCount(), 0);
    EXPECT_TRUE(session.reverseMap().empty());
    EXPECT_EQ(session.redact("Bo Ek"), "[PERSON_2]");
    EXPECT_EQ(session.redact("Bo Ek [PERSON_2]"), "[PERSON_2] [PERSON_2]");
    EXPECT_EQ(session.restore("[PERSON_1] [PERSON_2]"), "[PERSON_1] Bo Ek");
}

TEST(PIIRedaction, RestoreGivesBackTheTextBeforeMasking) {
    PIIRedactionSession session(fakes({{u"(555) 010-0199", phone}}, {{u"Dana Scully", person}}));
    std::string original =
        "Dana Scully (dana@fbi.gov, 10.1.2.3, SSN 078-05-1120) called (555) 010-0199 — é😀.";
    std::string masked = session.redact(original);
    EXPECT_EQ(masked, "[PERSON_1] ([EMAIL_1], [IP_1], SSN [SSN_1]) called [PHONE_1] — é😀.");
    EXPECT_EQ(session.restore(masked), original);
    EXPECT_EQ(PIIRedactionSession::restorePlaceholders("[EMAIL_1]", {}), "[EMAIL_1]");
}

TEST(PIIRedaction, PlatformDetectorsFindPhonesAddressesAndNames) {
    struct Case {
        std::string text;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"Call (555) 123-4567 today.", "Call [PHONE_1] today."},
        {"Call 555-0100 or +1 212 555 0147.", "Call [PHONE_1] or [PHONE_2]."},
        {"Ship to 1600 Pennsylvania Avenue NW, Washington, DC 20500 by Friday.",
         "Ship to [ADDRESS_1] by Friday."},
        {"Mail: P.O. Box 4410, Austin, TX 78765.", "Mail: [ADDRESS_1]."},
        {"Office at 350 Fifth Ave., Suite 3300\nNew York, NY 10118 only",
         "Office at [ADDRESS_1] only"},
        {"Mr. Okafor signed for Acme Widgets, Inc. on Monday.",
         "Mr. [PERSON_1] signed for [ORG_1] on Monday."},
        {"Witness: John F. Kennedy Jr. and Dr. Ayala.", "Witness: [PERSON_1] and Dr. [PERSON_2]."},
        {"Funds held at Bank of America, N.A. for the University of Chicago.",
         "Funds held at [ORG_1] for the [ORG_2]."},
        {"Between John Smith and Acme Holdings LLC, at 1 Infinite Loop Cupertino, CA 95014.",
         "Between [PERSON_1] and [ORG_1], at [ADDRESS_1]."},
        {"Tenant Mary-Jane O'Brien; Hon. Maria de la Cruz presiding.",
         "Tenant [PERSON_1]; Hon. [PERSON_2] presiding."},
        {"JOHN DOE, President of ACME CORP., and Procter & Gamble Co.",
         "[PERSON_1], President of [ORG_1], and [ORG_2]"},
        {"The Tenant shall pay rent of $1,250.00 on 2024-01-15.",
         "The Tenant shall pay rent of $1,250.00 on 2024-01-15."},
    };
    for (const Case& c : cases) {
        PIIRedactionSession session;
        EXPECT_EQ(session.redact(c.text), c.expected) << c.text;
    }
}

TEST(PIIRedaction, PhonesInLongLinesAreEachFoundOnce) {
    // Lines far longer than the matcher's windows, with numbers at every offset around a window
    // edge, and a character outside the BMP in front so offsets must map to UTF-16.
    for (std::size_t gap : {3, 250, 700, 4090}) {
        std::string text = "😀 ";
        int inserted = 0;
        while (text.size() < 30000) {
            text += std::string(gap, 'w');
            text += " (312) 555-" + std::to_string(1000 + inserted) + " ";
            ++inserted;
        }
        PIIRedactionSession session(std::make_shared<PIIDetectors>(
            PIIDetectors{{PIIDetectors::platform()->dataDetectors}, nullptr}));
        std::string masked = session.redact(text);
        EXPECT_EQ(session.countsByCategory().at(PIICategory::phone), inserted) << gap;
        EXPECT_EQ(session.restore(masked), text) << gap;
    }
}

TEST(PIIRedaction, TheSignatoryOfAJointFilingIsMaskedWhereverTheNameAppears) {
    // A real filing: the person closes a list of a dozen partnerships and companies, and signs
    // again at the end.
    const std::string filing =
        test::readFile(std::filesystem::path(VANTOREL_CORPUS_DIR) / "contracts-cuad-sample" /
                       "GALERATHERAPEUTICS,INC_02_14_2020-EX-99.A-JOINT FILING AGREEMENT.txt");
    ASSERT_NE(filing.find("L.L.C. and Stephen A. Schwarzman, on behalf of"), std::string::npos);

    PIIRedactionSession session;
    const std::string masked = session.redact(filing);
    EXPECT_EQ(masked.find("Schwarzman"), std::string::npos);
    EXPECT_EQ(masked.find("Finley"), std::string::npos);
    EXPECT_NE(masked.find("] and [PERSON_1], on behalf of"), std::string::npos);
    EXPECT_NE(masked.find("/s/ [PERSON_1] [PERSON_1]"), std::string::npos);
    EXPECT_EQ(session.reverseMap().at("[PERSON_1]"), "Stephen A. Schwarzman");
    EXPECT_NE(masked.find("Delaware corporation"), std::string::npos);
    EXPECT_EQ(session.restore(masked), filing);
}
