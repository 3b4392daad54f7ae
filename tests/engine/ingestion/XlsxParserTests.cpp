#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/XlsxStylesDelegate.h"
#include "KestrovaEngine/ingestion/XlsxWorksheetDelegate.h"
#include "tests/support/ChunkSummary.h"
#include "tests/support/TempDir.h"
#include "tests/support/Thrown.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::badgesAndTexts;
using kestrova::test::TempDir;
using kestrova::test::ZipWriter;
using Units = std::vector<std::pair<std::string, std::string>>;

namespace {

const char* ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string sheet(const std::string& rows) {
    return std::string("<?xml version=\"1.0\"?><worksheet ") + ns + "><sheetData>" + rows +
           "</sheetData></worksheet>";
}

std::string workbook(const std::string& sheets, const std::string& properties = "") {
    return std::string("<workbook ") + ns + ">" + properties + "<sheets>" + sheets +
           "</sheets></workbook>";
}

std::string rels(const std::string& inner) {
    return "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           inner + "</Relationships>";
}

// Styles whose cell format 0 is General and 1 uses the given number format id.
std::string styles(int numFmtId, const std::string& customFormats = "") {
    return std::string("<styleSheet ") + ns + "><numFmts>" + customFormats +
           "</numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"" +
           std::to_string(numFmtId) + "\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
}

std::string cell(const std::string& ref, const std::string& value, const std::string& attrs = "") {
    return "<c r=\"" + ref + "\"" + attrs + "><v>" + value + "</v></c>";
}

class XlsxParserTest : public ::testing::Test {
protected:
    TempDir dir;
    OfficeDocumentParser parser{500, 50, 50};

    Units units(const ZipWriter& zip) {
        std::vector<DocumentChunk> chunks = parser.parseXlsx(zip.writeTo(dir.file("b.xlsx")), "wb");
        EXPECT_EQ(test::indexProblems(chunks, "wb"), "");
        return badgesAndTexts(chunks);
    }
    // One sheet "Data" holding the rows, with optional styles and workbook properties.
    Units oneSheet(const std::string& rows, const std::string& stylesPart = "",
                   const std::string& properties = "") {
        ZipWriter zip;
        zip.add("xl/workbook.xml",
                workbook("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>", properties));
        zip.add("xl/_rels/workbook.xml.rels",
                rels("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"));
        zip.add("xl/worksheets/sheet1.xml", sheet(rows));
        if (!stylesPart.empty()) {
            zip.add("xl/styles.xml", stylesPart);
        }
        return units(zip);
    }
};

} // namespace

TEST_F(XlsxParserTest, RowsAreBatchedWithTheirRanges) {
    std::string rows;
    for (int r = 1; r <= 120; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">" +
                cell("A" + std::to_string(r), std::to_string(r)) + "</row>";
    }
    Units got = oneSheet(rows);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, "Data: 1-50");
    EXPECT_EQ(got[1].first, "Data: 51-100");
    EXPECT_EQ(got[2].first, "Data: 101-120");
    EXPECT_TRUE(got[2].second.starts_with("101\n102\n"));

    // Blank rows (no cells, or only white space) make no line and count toward no batch.
    EXPECT_EQ(
        oneSheet(
            "<row r=\"1\">" + cell("A1", "a") + "</row><row r=\"2\">" + cell("A2", "b") +
            "</row><row r=\"3\"/><row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>  </t></is></c>"
            "</row><row r=\"5\">" +
            cell("B5", "e") + "</row>"),
        (Units{{"Data: 1-5", "a\nb\n, e"}}));
    // Unnumbered rows follow the row before; the first one is row 1.
    EXPECT_EQ(oneSheet("<row>" + cell("A1", "x") + "</row><row>" + cell("A2", "y") +
                       "</row><row r=\"7\">" + cell("A7", "z") + "</row><row>" + cell("A8", "w") +
                       "</row>"),
              (Units{{"Data: 1-8", "x\ny\nz\nw"}}));
}

TEST_F(XlsxParserTest, CellsLandAtTheirColumns) {
    EXPECT_EQ(oneSheet("<row r=\"1\">" + cell("C1", "x") + "</row>"),
              (Units{{"Data: 1-1", ", , x"}}));
    // Trailing blank values are dropped; a cell without a reference, one out of order and one
    // beyond column IV are appended.
    EXPECT_EQ(oneSheet("<row r=\"1\">" + cell("B1", "b") + "<c><v>noref</v></c>" +
                       cell("A1", "late") + cell("IW1", "far") + cell("Z1", " ") + "</row>"),
              (Units{{"Data: 1-1", ", b, noref, late, far"}}));
    // A formula's own text is never collected, only its cached value; inline strings run
    // together their text elements.
    EXPECT_EQ(oneSheet("<row r=\"1\"><c r=\"A1\"><f>SUM(B1:B2)</f><v>3</v></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><r><t>Rich</t></r><r><t "
                       "xml:space=\"preserve\"> text</t></r></is></c>"
                       "<c r=\"C1\" t=\"str\"><f>A1&amp;\"x\"</f><v>3x</v></c></row>"),
              (Units{{"Data: 1-1", "3, Rich text, 3x"}}));
}

TEST_F(XlsxParserTest, CellTypes) {
    ZipWriter zip;
    zip.add("xl/workbook.xml", workbook("<sheet name=\"S\" r:id=\"rId1\"/>"));
    zip.add("xl/_rels/workbook.xml.rels",
            rels("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"));
    zip.add("xl/sharedStrings.xml", std::string("<sst ") + ns +
                                        "><si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r>"
                                        "<rPh><t>phon</t></rPh></si><si><t/></si><si><t "
                                        "xml:space=\"preserve\"> padded </t></si>"
                                        "<si><t>four</t></si></sst>");
    zip.add("xl/worksheets/sheet1.xml",
            sheet("<row r=\"1\">" + cell("A1", "0", " t=\"s\"") + cell("B1", "1", " t=\"s\"") +
                  cell("C1", "3", " t=\"s\"") + cell("D1", "7", " t=\"s\"") +
                  cell("E1", "-1", " t=\"s\"") + cell("F1", "x", " t=\"s\"") +
                  "</row>"
                  "<row r=\"2\">" +
                  cell("A2", "1", " t=\"b\"") + cell("B2", "0", " t=\"b\"") +
                  cell("C2", "yes", " t=\"b\"") + cell("D2", "#DIV/0!", " t=\"e\"") +
                  cell("E2", "1.50", " t=\"n\"") + cell("F2", "2.0E3") + "</row>"));
    EXPECT_EQ(units(zip), (Units{{"S: 1-2", "zero, onephon,  padded , 7, -1, x\n"
                                            "TRUE, FALSE, FALSE, #DIV/0!, 1.50, 2.0E3"}}));
}

TEST_F(XlsxParserTest, DatesByStyleInBothSystems) {
    const std::string dateStyles = styles(14);
    auto row = [](const std::string& value, int style) {
        return "<row r=\"1\">" + cell("A1", value, " s=\"" + std::to_string(style) + "\"") +
               "</row>";
    };
    EXPECT_EQ(oneSheet(row("45000", 1), dateStyles), (Units{{"Data: 1-1", "2023-03-15"}}));
    EXPECT_EQ(oneSheet(row("45000", 0), dateStyles), (Units{{"Data: 1-1", "45000"}}));
    EXPECT_EQ(oneSheet(row("45000.75", 1), dateStyles), (Units{{"Data: 1-1", "2023-03-15"}}));
    EXPECT_EQ(oneSheet(row("0.5", 1), dateStyles), (Units{{"Data: 1-1", "0.5"}}));
    EXPECT_EQ(oneSheet(row("soon", 1), dateStyles), (Units{{"Data: 1-1", "soon"}}));
    EXPECT_EQ(oneSheet(row("45000", 7), dateStyles), (Units{{"Data: 1-1", "45000"}}));
    EXPECT_EQ(oneSheet(row("1", 1), dateStyles, "<workbookPr date1904=\"true\"/>"),
              (Units{{"Data: 1-1", "1904-01-02"}}));
    EXPECT_EQ(oneSheet(row("1", 1), dateStyles, "<workbookPr date1904=\"1\"/>"),
              (Units{{"Data: 1-1", "1904-01-02"}}));
    EXPECT_EQ(oneSheet(row("1", 1), dateStyles, "<workbookPr date1904=\"false\"/>"),
              (Units{{"Data: 1-1", "1900-01-01"}}));
    // A custom code that is a date, and a built-in date id that the workbook redefines.
    EXPECT_EQ(oneSheet(row("45000", 1),
                       styles(164, "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>")),
              (Units{{"Data: 1-1", "2023-03-15"}}));
    EXPECT_EQ(
        oneSheet(row("45000", 1), styles(14, "<numFmt numFmtId=\"14\" formatCode=\"0.00\"/>")),
        (Units{{"Data: 1-1", "2023-03-15"}}));
    EXPECT_EQ(
        oneSheet(row("45000", 1), styles(165, "<numFmt numFmtId=\"165\" formatCode=\"0.00%\"/>")),
        (Units{{"Data: 1-1", "45000"}}));
}

TEST(XlsxSerialDates, Table) {
    struct Case {
        double serial;
        bool uses1904;
        const char* expected; // nullptr for absent
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (Case c :
         {Case{1, false, "1900-01-01"}, Case{59, false, "1900-02-28"},
          Case{60, false, "1900-02-28"}, Case{61, false, "1900-03-01"},
          Case{45000, false, "2023-03-15"}, Case{45000.999, false, "2023-03-15"},
          Case{2958465, false, "9999-12-31"}, Case{2958465.99, false, "9999-12-31"},
          Case{2958466, false, nullptr}, Case{0.99, false, nullptr}, Case{0, false, nullptr},
          Case{-5, false, nullptr}, Case{std::nan(""), false, nullptr}, Case{inf, false, nullptr},
          Case{1, true, "1904-01-02"}, Case{0, true, nullptr}, Case{60, true, "1904-03-01"},
          Case{2958465, true, "10004-01-01"}}) {
        auto got = XlsxWorksheetDelegate::formatExcelSerialDate(c.serial, c.uses1904);
        if (c.expected) {
            EXPECT_EQ(got, std::optional<std::string>(c.expected)) << c.serial << " " << c.uses1904;
        } else {
            EXPECT_FALSE(got) << c.serial;
        }
    }
}

TEST(XlsxDateFormats, LooksLikeDate) {
    struct Case {
        const char* code;
        bool date;
    };
    for (Case c : {Case{"\"y\"0", false}, Case{"d/m/yyyy", true}, Case{"h:mm", false},
                   Case{"mm:ss", false}, Case{"mmm-yy", true}, Case{"m-yyyy", true},
                   Case{"mm/dd", true}, Case{"[$-409]d-mmm", true}, Case{"[Red]0.00", false},
                   Case{"#,##0", false}, Case{"0%", false}, Case{"yyyy\"#\"", true},
                   Case{"General", false}, Case{"[h]:mm:ss", false}, Case{"DD.MM.YYYY", true},
                   Case{"\"unclosed d", true}, Case{"@", false}, Case{"m", false}}) {
        EXPECT_EQ(XlsxStylesDelegate::looksLikeDateFormat(c.code), c.date) << c.code;
    }
    for (int id : {14, 22, 27, 36, 45, 47}) {
        EXPECT_TRUE(XlsxStylesDelegate::isBuiltInDateNumFmtId(id)) << id;
    }
    for (int id : {0, 13, 23, 26, 37, 44, 48, 164}) {
        EXPECT_FALSE(XlsxStylesDelegate::isBuiltInDateNumFmtId(id)) << id;
    }
}

TEST(XlsxNumbers, ColumnsAndIntegersCannotOverflow) {
    struct Column {
        const char* ref;
        std::optional<std::int64_t> index;
    };
    for (Column c :
         {Column{"A1", 0}, Column{"Z9", 25}, Column{"AA1", 26}, Column{"b2", 1},
          Column{"XFD1048576", 16383}, Column{"", std::nullopt}, Column{"1A", std::nullopt},
          Column{"$A$1", std::nullopt},
          Column{"\xC3\x84"
                 "1",
                 std::nullopt},
          Column{"ZZZZZZZZZZZZZ1", 2580398988131886037},
          Column{"AAAAAAAAAAAAAA1", 2580398988131886038}, Column{"ZZZZZZZZZZZZZZ1", std::nullopt},
          Column{"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", std::nullopt}}) {
        EXPECT_EQ(XlsxWorksheetDelegate::columnIndex(c.ref), c.index) << c.ref;
    }
    struct Integer {
        const char* text;
        std::optional<std::int64_t> value;
    };
    for (Integer i :
         {Integer{"5", 5}, Integer{"+5", 5}, Integer{"-5", -5}, Integer{"007", 7},
          Integer{"", std::nullopt}, Integer{"+", std::nullopt}, Integer{"-", std::nullopt},
          Integer{"+-5", std::nullopt}, Integer{"5.0", std::nullopt}, Integer{" 5", std::nullopt},
          Integer{"5 ", std::nullopt}, Integer{"9223372036854775807", INT64_MAX},
          Integer{"9223372036854775808", std::nullopt}, Integer{"-9223372036854775808", INT64_MIN},
          Integer{"1e3", std::nullopt}, Integer{"0x10", std::nullopt}}) {
        EXPECT_EQ(XlsxWorksheetDelegate::integerValue(i.text), i.value) << i.text;
    }
}

TEST_F(XlsxParserTest, RowNumbersAtTheEdgeOfTheRange) {
    EXPECT_EQ(oneSheet("<row r=\"9223372036854775807\">" + cell("A1", "max") + "</row><row>" +
                       cell("A1", "after") + "</row><row r=\"-3\">" + cell("A1", "negative") +
                       "</row><row r=\"big\">" + cell("A1", "next") + "</row>"),
              (Units{{"Data: 9223372036854775807--2", "max\nafter\nnegative\nnext"}}));
}

TEST_F(XlsxParserTest, SheetListAndPartNames) {
    ZipWriter zip;
    zip.add("xl/workbook.xml",
            workbook("<sheet name=\"Visible\" r:id=\"rId1\"/><sheet name=\"Hidden\" "
                     "state=\"hidden\" r:id=\"rId2\"/>"
                     "<sheet name=\"NoRel\" r:id=\"rId9\"/><sheet name=\"\" r:id=\"rId1\"/>"
                     "<sheet name=\"Abs\" r:id=\"rId3\"/>"));
    zip.add("xl/_rels/workbook.xml.rels",
            rels("<Relationship Id=\"rId1\" Target=\"worksheets/first.xml\"/>"
                 "<Relationship Id=\"rId2\" Target=\"../xl/worksheets/hidden.xml\"/>"
                 "<Relationship Id=\"rId3\" Target=\"/xl/worksheets/data.xml\"/>"));
    zip.add("xl/worksheets/first.xml", sheet("<row>" + cell("A1", "v") + "</row>"));
    zip.add("xl/worksheets/sheet3.xml", sheet("<row>" + cell("A1", "third") + "</row>"));
    zip.add("xl/worksheets/hidden.xml", sheet("<row>" + cell("A1", "h") + "</row>"));
    zip.add("xl/worksheets/sheet3x.xml", sheet("<row>" + cell("A1", "unused") + "</row>"));
    // The third listed sheet has no relationship: it is looked for as sheet3.xml by position.
    zip.add("xl/worksheets/data.xml", sheet("<row>" + cell("A1", "abs") + "</row>"));
    EXPECT_EQ(units(zip), (Units{{"Visible: 1-1", "v"},
                                 {"Hidden: 1-1", "h"},
                                 {"NoRel: 1-1", "third"},
                                 {"Abs: 1-1", "abs"}}));
}

// A small workbook can list one sheet part thousands of times, or give thousands of directory
// records that all point at one large compressed part: a part is read once, under the first
// sheet that names it, and records that share their data are not read at all.
TEST_F(XlsxParserTest, EachSheetPartIsReadOnce) {
    ZipWriter zip;
    std::string sheets;
    std::string relationships;
    for (int k = 1; k <= 40; ++k) {
        std::string id = "rId" + std::to_string(k);
        sheets += "<sheet name=\"S" + std::to_string(k) + "\" r:id=\"" + id + "\"/>";
        std::string target =
            k % 2 == 1 ? "worksheets/sheet1.xml" : "worksheets/copy" + std::to_string(k) + ".xml";
        relationships += "<Relationship Id=\"" + id + "\" Target=\"" + target + "\"/>";
    }
    zip.add("xl/workbook.xml", workbook(sheets + "<sheet name=\"Last\" r:id=\"rId1\"/>"));
    zip.add("xl/_rels/workbook.xml.rels", rels(relationships));
    zip.add("xl/worksheets/sheet1.xml", sheet("<row>" + cell("A1", "rows") + "</row>"));
    const std::size_t sheet1 = 2; // its position in the writer
    for (int k = 2; k <= 40; k += 2) {
        ZipWriter::Entry copy("xl/worksheets/copy" + std::to_string(k) + ".xml",
                              sheet("<row>" + cell("A1", "rows") + "</row>"));
        copy.dataOfEntry = sheet1;
        zip.add(copy);
    }
    // sheet1.xml shares its data with the copies: the workbook fails, naming the part; without
    // them it is read once.
    std::optional<OfficeParserError> shared =
        test::thrownError<OfficeParserError>([&] { units(zip); });
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->errorDescription(),
              "Invalid Office document archive: The part 'xl/worksheets/sheet1.xml' shares its "
              "bytes with another part of the archive; each part must have bytes of its own.");

    ZipWriter plain;
    plain.add("xl/workbook.xml",
              workbook("<sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" r:id=\"rId1\"/>"
                       "<sheet name=\"C\" r:id=\"rId2\"/>"));
    plain.add("xl/_rels/workbook.xml.rels",
              rels("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/./sheet1.xml\"/>"));
    plain.add("xl/worksheets/sheet1.xml", sheet("<row>" + cell("A1", "rows") + "</row>"));
    EXPECT_EQ(units(plain), (Units{{"A: 1-1", "rows"}}));

    // Without a workbook, a part the directory lists twice is one sheet.
    ZipWriter listed;
    listed.add("xl/worksheets/sheet1.xml", sheet("<row>" + cell("A1", "one") + "</row>"));
    listed.add("xl/worksheets/sheet1.xml", sheet("<row>" + cell("A1", "one again") + "</row>"));
    listed.add("xl/worksheets/sheet2.xml", sheet("<row>" + cell("A1", "two") + "</row>"));
    EXPECT_EQ(units(listed), (Units{{"Sheet1: 1-1", "one again"}, {"Sheet2: 1-1", "two"}}));
}

TEST_F(XlsxParserTest, WithoutAWorkbookTheSheetPartsAreFound) {
    ZipWriter zip;
    zip.add("xl/worksheets/sheet2.xml", sheet("<row>" + cell("A1", "two") + "</row>"));
    zip.add("xl/worksheets/sheet10.xml", sheet("<row>" + cell("A1", "ten") + "</row>"));
    zip.add("xl/worksheets/sheet1.xml", sheet("<row>" + cell("A1", "one") + "</row>"));
    zip.add("xl/worksheets/_rels/sheet1.xml.rels", rels(""));
    zip.add("XL/worksheets/sheet4.xml", sheet("<row>" + cell("A1", "capitals") + "</row>"));
    EXPECT_EQ(units(zip),
              (Units{{"Sheet1: 1-1", "one"}, {"Sheet2: 1-1", "ten"}, {"Sheet3: 1-1", "two"}}));
}

TEST_F(XlsxParserTest, DamagedPartsAreSkipped) {
    ZipWriter zip;
    zip.add("xl/workbook.xml",
            workbook("<sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" r:id=\"rId2\"/>"));
    zip.add("xl/_rels/workbook.xml.rels",
            rels("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>"));
    zip.add("xl/sharedStrings.xml", "<sst><si><t>broken");
    zip.add("xl/styles.xml", "not xml");
    zip.add("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>1</v></c>");
    zip.add("xl/worksheets/sheet2.xml", sheet("<row>" + cell("A1", "0", " t=\"s\"") +
                                              cell("B1", "45000", " s=\"1\"") + "</row>"));
    EXPECT_EQ(units(zip), (Units{{"B: 1-1", "0, 45000"}}));

    // A broken workbook means no sheet list: the parts are found in the package instead.
    ZipWriter noList;
    noList.add("xl/workbook.xml", "<workbook><sheets><sheet name=\"X\"");
    noList.add("xl/worksheets/sheet1.xml", sheet("<row>" + cell("A1", "found") + "</row>"));
    EXPECT_EQ(units(noList), (Units{{"Sheet1: 1-1", "found"}}));
}

TEST_F(XlsxParserTest, BatchSizeComesFromTheParser) {
    parser = OfficeDocumentParser(500, 50, 2);
    std::string rows;
    for (int r = 1; r <= 5; ++r) {
        rows += "<row>" + cell("A1", std::to_string(r)) + "</row>";
    }
    EXPECT_EQ(oneSheet(rows),
              (Units{{"Data: 1-2", "1\n2"}, {"Data: 3-4", "3\n4"}, {"Data: 5-5", "5"}}));
    parser = OfficeDocumentParser(500, 50, 0);
    EXPECT_EQ(oneSheet(rows).size(), 5u) << "a batch size below 1 counts as 1";
}
