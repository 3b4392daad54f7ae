/*
 * Checks how picked files and folders become a list to import, and how a file's plain text is
 * read. The extension decides whether a file is supported and which icon it gets,
 * collectImportableURLs turns picked paths into the list, and extractPlainText turns one path into
 * text. Several tests build their own tree in a temporary folder, while longer samples come from a
 * fixtures folder. The expected lists are ordered, so they check sorting as well as selection.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VANTOREL_FIXTURES_DIR) / "ingestion";

// The collected paths relative to the folder.
std::vector<std::string> relative(const std::vector<fs::path>& paths, const fs::path& base) {
    std::vector<std::string> out;
    for (const fs::path& p : paths) {
        // Works on the path text alone, so it also serves paths whose file does not exist, such as
        // missing.txt below.
        out.push_back(p.lexically_relative(base).string());
    }
    return out;
}

void touch(const test::TempDir& dir, const std::string& name) {
    // Names may hold folders, as in "drop/sub/a10.txt", and these must exist before the file is
    // written.
    fs::create_directories((dir.path() / name).parent_path());
    dir.write(name, "x");
}

} // namespace

TEST(DocumentImportSupport, ExtensionsAndIcons) {
    EXPECT_EQ(DocumentImportSupport::supportedExtensions(),
              (std::set<std::string>{"pdf", "docx", "xlsx", "pptx", "md", "markdown", "epub", "txt",
                                     "rtf", "rtfd", "html", "htm", "csv", "tsv", "json", "log"}));
    struct Case {
        const char* name;
        bool supported;
        const char* icon; // of the name's extension
    };
    const std::vector<Case> cases = {
        {"Report.PDF", true, "doc.richtext"},
        {"a.rtf", true, "doc.richtext"},
        {"Memo.rtfd/", true, "doc.richtext"},
        {"b.docx", true, "doc.text"},
        {"b.doc", false, "doc.text"},
        {"s.XLSX", true, "tablecells"},
        {"s.xls", false, "tablecells"},
        {"t.csv", true, "tablecells"},
        {"t.tsv", true, "tablecells"},
        {"p.pptx", true, "rectangle.split.3x3"},
        {"p.ppt", false, "rectangle.split.3x3"},
        {"n.md", true, "text.badge.checkmark"},
        {"n.Markdown", true, "text.badge.checkmark"},
        {"e.epub", true, "book.closed"},
        {"w.htm", true, "globe"},
        {"w.HTML", true, "globe"},
        {"d.json", true, "curlybraces"},
        {"t.txt", true, "doc"},
        {"l.log", true, "doc"},
        {"pages.pages", false, "doc"},
        {"noextension", false, "doc"},
        {"archive.tar.gz", false, "doc"},
    };
    for (const Case& c : cases) {
        // Nothing is created here, so the verdict has to come from the name. With its closing
        // slash, "Memo.rtfd/" has an empty filename in std::filesystem, so its extension cannot be
        // had by asking the path directly.
        fs::path path = fs::path("/tmp/x") / c.name;
        EXPECT_EQ(DocumentImportSupport::isSupportedFile(path), c.supported) << c.name;
        EXPECT_EQ(
            DocumentImportSupport::sfSymbolName(DocumentImportSupport::lowercasedExtension(path)),
            c.icon)
            << c.name;
    }
    // The symbol lookup ignores case by itself, and an empty extension gets the plain document
    // icon.
    EXPECT_EQ(DocumentImportSupport::sfSymbolName("PDF"), "doc.richtext");
    EXPECT_EQ(DocumentImportSupport::sfSymbolName(""), "doc");
}

TEST(DocumentImportSupport, FolderWalkSkipsHiddenAndBundlesAndSortsLikeTheFileBrowser) {
    test::TempDir dir;
    touch(dir, "drop/.hidden.txt");
    touch(dir, "drop/Keynote.pages/inner.txt");
    touch(dir, "drop/Memo.rtfd/TXT.rtf");
    touch(dir, "drop/Memo.rtfd/inner.txt");
    touch(dir, "drop/b.doc");
    touch(dir, "drop/sub/a10.txt");
    touch(dir, "drop/sub/a2.txt");
    touch(dir, "drop/.git/config.json");
    // Eight files leave three entries: the two inside Memo.rtfd stand as the one bundle, the
    // hidden file, the hidden folder and the unsupported package are skipped, b.doc is of an
    // unsupported type, and a2 sorts before a10 because 2 is less than 10.
    EXPECT_EQ(
        relative(DocumentImportSupport::collectImportableURLs({dir.path() / "drop"}), dir.path()),
        (std::vector<std::string>{"drop/Memo.rtfd", "drop/sub/a2.txt", "drop/sub/a10.txt"}));

    // Case is ignored, digit runs compare by value, and a linked folder is not entered.
    touch(dir, "names/b.txt");
    touch(dir, "names/A.txt");
    touch(dir, "names/C.txt");
    touch(dir, "names/x9.md");
    touch(dir, "names/X10.md");
    // If the walk followed this link, a2.txt and a10.txt would show up again under names/linked.
    fs::create_directory_symlink(dir.path() / "drop/sub", dir.path() / "names/linked");
    EXPECT_EQ(
        relative(DocumentImportSupport::collectImportableURLs({dir.path() / "names"}), dir.path()),
        (std::vector<std::string>{"names/A.txt", "names/b.txt", "names/C.txt", "names/x9.md",
                                  "names/X10.md"}));
}

TEST(DocumentImportSupport, ItemsKeepTheUsersOrderAndAppearOnce) {
    test::TempDir dir;
    touch(dir, "f/one.txt");
    touch(dir, "f/two.md");
    touch(dir, "loose.pdf");
    touch(dir, ".dotted.txt");
    touch(dir, "skip.exe");
    touch(dir, "Memo.rtfd/TXT.rtf");
    touch(dir, "Deck.key/notes.txt");
    const fs::path base = dir.path();
    // loose.pdf is given twice, the second time by a detour through f, and counts once. The folder
    // f adds only one.txt, since two.md was picked before it, and its second mention with a slash
    // adds nothing. The hidden file and skip.exe are left out.
    auto got = DocumentImportSupport::collectImportableURLs(
        {base / "loose.pdf", base / "f/two.md", base / "f", base / "./f/../loose.pdf",
         base / ".dotted.txt", base / "skip.exe", base / "missing.txt", base / "f/",
         base / "Memo.rtfd/", base / "Deck.key"});
    // A picked file is taken as it is, even when it is gone: its import then reports it. A
    // picked bundle is one file, and a package of an unsupported type is left out unopened.
    EXPECT_EQ(relative(got, base), (std::vector<std::string>{"loose.pdf", "f/two.md", "f/one.txt",
                                                             "missing.txt", "Memo.rtfd"}));
    for (const fs::path& p : got) {
        EXPECT_TRUE(p.is_absolute());
    }
    EXPECT_TRUE(DocumentImportSupport::collectImportableURLs({}).empty());
}

TEST(DocumentImportSupport, PlainTextOfEachKind) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "Memo.rtfd");
    // The bundle's text is held in TXT.rtf, so the folder must read exactly like the single RTF
    // file. Empty.rtfd lacks that file and yields an empty text.
    fs::copy_file(kFixtures / "memo.rtf", dir.path() / "Memo.rtfd/TXT.rtf");
    fs::create_directories(dir.path() / "Empty.rtfd");
    struct Case {
        fs::path file;
        std::string expected;
    };
    const std::string memo =
        "Memo\nCaf\u00E9 prices rose \u2014 \u201Csharply\u201D \u2014 in Z\u00FCrich; see \u00A7 "
        "4.\nTab separated and \u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440 and "
        "\u65E5\u672C\u8A9E and \U0001F600 emoji.";
    // A reader that finds only blank text counts as failed too: the blank HTML and RTF files come
    // back as their own markup. A missing file gives an empty string and no error.
    const std::vector<Case> cases = {
        {kFixtures / "memo.rtf", memo},
        {dir.path() / "Memo.rtfd", memo},
        {kFixtures / "libreoffice.rtf",
         "Caf\u00E9 cr\u00E8me \u2014 \u201Cquoted\u201D\n\u041F\u0440\u0438\u0432\u0435\u0442 "
         "\u043C\u0438\u0440\n\u65E5\u672C\u8A9E text\tafter tab"},
        {kFixtures / "latin1.txt",
         "Caf\u00E9 cr\u00E8me br\u00FBl\u00E9e \u00E0 la fran\u00E7aise: na\u00EFve "
         "r\u00E9sum\u00E9 "
         "for the fa\u00E7ade of the h\u00F4tel.\nZweite Zeile: Gr\u00FC\u00DFe aus K\u00F6ln, "
         "sch\u00F6n und \u00E4rgerlich.\n"},
        // plain text comes back untrimmed, without its byte-order mark
        {dir.write("plain.txt", "  spaced \n"), "  spaced \n"},
        {dir.write("bom.csv", "\xEF\xBB\xBF"
                              "a,b\n"),
         "a,b\n"},
        // a reader that fails falls through to the raw bytes
        {dir.write("fake.rtf", "{\\notrtf bold}"), "{\\notrtf bold}"},
        {dir.write("blank.html", "<html><body><p>  </p></body></html>"),
         "<html><body><p>  </p></body></html>"},
        {dir.write("blank.rtf", "{\\rtf1 {\\*\\generator x;}}"), "{\\rtf1 {\\*\\generator x;}}"},
        {dir.path() / "Empty.rtfd", ""},
        {dir.file("missing.txt"), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentImportSupport::extractPlainText(c.file), c.expected) << c.file;
    }
}

// One code unit that is no character costs that character alone, never the whole text.
TEST(DocumentImportSupport, Utf16TextWithALoneSurrogateKeepsItsText) {
    test::TempDir dir;
    // Writes the byte-order mark and then each unit as two bytes: U+00E9 becomes 00 E9 in
    // big-endian and E9 00 in little-endian. Units are written one by one, so half a surrogate
    // pair passes through as it is.
    auto utf16 = [](std::u16string_view units, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : units) {
            char high = static_cast<char>(unit >> 8);
            char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    struct Case {
        std::u16string units;
        std::string expected;
    };
    // The space or closing quote after the four digits matters, as a hex escape would otherwise
    // take in further hex digits.
    const std::vector<Case> cases = {
        {u"Lease \xD83D term", "Lease \uFFFD term"},             // a lead without its trail
        {u"Lease \xDE00 term", "Lease \uFFFD term"},             // a trail without its lead
        {u"end \xD83D", "end \uFFFD"},                           // a lead as the last unit
        {u"Caf\u00E9 \U0001F600 ok", "Caf\u00E9 \U0001F600 ok"}, // well-formed, unchanged
    };
    for (bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            fs::path file = dir.write("notes.txt", utf16(c.units, bigEndian));
            EXPECT_EQ(DocumentImportSupport::extractPlainText(file), c.expected)
                << c.expected << (bigEndian ? " big-endian" : " little-endian");
        }
    }
}

// List items fall on lines of their own, and the cells of a row are parted by a tab.
TEST(DocumentImportSupport, HtmlShowsOnlyVisibleText) {
    std::string text = DocumentImportSupport::extractPlainText(kFixtures / "page.html");
    EXPECT_NE(text.find("Visible paragraph with spaced words."), std::string::npos) << text;
    EXPECT_NE(text.find("first item\nsecond item"), std::string::npos) << text;
    EXPECT_NE(text.find("cell one\tcell two"), std::string::npos) << text;
    for (const char* hidden : {"SCRIPT TEXT", "STYLE TEXT", "color", "margin", "<"}) {
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in " << text;
    }
    // Holds only when the text starts with a visible character, as substr cuts off leading blanks
    // and line breaks.
    EXPECT_EQ(text, text.substr(text.find_first_not_of(" \n\t")));
}
