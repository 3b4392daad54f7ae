// Packages written by real tools (pandoc and LibreOffice, see tests/fixtures/README.md), read
// end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "tests/support/ChunkSummary.h"

using namespace kestrova;
using kestrova::test::badgesAndTexts;
using Units = std::vector<std::pair<std::string, std::string>>;

namespace {

const std::filesystem::path fixtures = std::filesystem::path(VANTOREL_FIXTURES_DIR) / "packages";
const std::string S = "\u00A7 ";
const OfficeDocumentParser office(500, 50, 50);

} // namespace

TEST(PackageFixtures, WordMemoWithHeadingsFootnotesAndATable) {
    EXPECT_EQ(badgesAndTexts(office.parseDocx(fixtures / "memo.docx", "memo")),
              (Units{{S + "Engagement Memo",
                      "Engagement Memo\n\nThis memo sets out the terms agreed with the client."},
                     {S + "Scope of Work",
                      "Scope of Work\n\nThe firm reviews the supply agreement and the two "
                      "amendments.\n\nParty\n\nRole\n\nFee\n\nAcme Ltd\n\nSupplier\n\n1200\n\n"
                      "Borealis GmbH\n\nBuyer\n\n950"},
                     {S + "Timeline",
                      "Timeline\n\nDrafts are due within ten business days of instruction."},
                     {S + "Footnotes", "[Footnote 20] Signed on 3 March 2023.\n\n[Footnote 21] "
                                       "The second amendment replaces clause 4."}}));
}

TEST(PackageFixtures, ExcelLedgerWithSharedStringsDatesAndTwoSheets) {
    // LibreOffice writes a Boolean as the number 1 in a Boolean format, not as a Boolean cell;
    // 1900-03-01 is serial 61, after the 1900 system's phantom leap day.
    EXPECT_EQ(badgesAndTexts(office.parseXlsx(fixtures / "ledger.xlsx", "ledger")),
              (Units{{"Invoices: 1-4", "Client, Date, Amount\nAcme Ltd, 2023-03-15, 1200\n"
                                       "Borealis GmbH, 1900-03-01, 950.5\nAcme Ltd, , 1"},
                     {"Notes: 1-1", ", Paid in full"}}));
}

TEST(PackageFixtures, PowerPointDeckWithSpeakerNotes) {
    // The title slide has no notes; notesSlide1 belongs to the second slide.
    EXPECT_EQ(badgesAndTexts(office.parsePptx(fixtures / "deck.pptx", "deck")),
              (Units{{"p. 1", "Quarterly Review"},
                     {"p. 2", "Revenue\n\nRevenue grew by 12 percent\n\nCosts stayed flat\n\n"
                              "Speaker Notes:\nMention the audit of the third quarter."},
                     {"p. 3", "Risks\n\nSupplier concentration\n\nSpeaker Notes:\nAsk legal about "
                              "the indemnity clause."}}));
}

TEST(PackageFixtures, Epub3BookWhoseChaptersCarryStyleSheets) {
    // Each chapter has a style element in its head; none of it is text.
    EXPECT_EQ(badgesAndTexts(EPUBDocumentParser{500, 50}.parse(fixtures / "book.epub", "book")),
              (Units{{S + "A Short Guide to Retention", "A Short Guide to Retention"},
                     {S + "Why Records Matter",
                      "Why Records Matter\n\nRecords show what was agreed and when."},
                     {S + "Keeping Them", "Keeping Them\n\nKeep signed originals for seven years."},
                     {S + "Destroying Records",
                      "Destroying Records\n\nShred paper copies; wipe digital copies securely."}}));
}
