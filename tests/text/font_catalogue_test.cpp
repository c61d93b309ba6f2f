// The font catalogue: fixed entries, and installed fonts read from small font files in a
// temporary folder.
#include "FontFileBuilder.h"

#include "text/FontCatalogue.h"
#include "text/FontNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace fonttest;

namespace {

// A uniquely named folder for one test, removed with everything in it when the object goes out of
// scope.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orv-fonts-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer. The returned
        // pointer leads into pattern, and path_ copies the text before pattern is gone.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string path() const { return path_; }
    void write(const std::string& relative, const std::string& bytes) const {
        const fs::path full = fs::path(path_) / relative;
        // Creates missing parents, so a test can pass a nested name such as "a/b/c/shallow.ttf".
        fs::create_directories(full.parent_path());
        writeFile(full.string(), bytes);
    }

private:
    std::string path_;
};

std::vector<std::string> installedNames(const std::vector<text::FontEntry>& catalogue) {
    std::vector<std::string> names;
    // Nine fixed entries come first, so installed fonts begin at index 9.
    for (size_t i = 9; i < catalogue.size(); ++i) names.push_back(catalogue[i].name);
    return names;
}

std::string family(const std::string& name) { return nameOnlyFont({windowsName(1, name)}); }

}  // namespace

// With no folders to scan, only the fixed entries remain. Entry 0 is no outline font and has no
// data; the other eight carry their font file in memory, so their path is empty too.
TEST(FontCatalogue, StartsWithTheBuiltInAndTheEightEmbeddedFonts) {
    const std::vector<text::FontEntry> catalogue = text::buildFontCatalogue({});
    const char* names[] = {"Built-in Pixel",       "Anton (Orv)",         "Oswald (Orv)",
                           "Bebas Neue (Orv)",     "Be Vietnam Pro Black (Orv)", "Archivo Black (Orv)",
                           "Share Tech Mono (Orv)", "VT323 (Orv)",        "Press Start 2P (Orv)"};
    ASSERT_EQ(catalogue.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(catalogue[i].name, names[i]);
        EXPECT_TRUE(catalogue[i].path.empty());
        EXPECT_EQ(catalogue[i].faceIndex, 0);
        EXPECT_EQ(catalogue[i].isOutlineFont(), i > 0);
        EXPECT_EQ(catalogue[i].data != nullptr, i > 0);
        if (i > 0) {
            // Asserted, not just expected, because the next check reads the first four bytes. They
            // are compared with an explicit length since they contain zeros.
            ASSERT_GT(catalogue[i].dataSize, 12u);
            // Whole single-face TrueType files: version 1.0.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(catalogue[i].data), 4), std::string("\0\1\0\0", 4));
        }
    }
    // The process-wide catalogue starts the same way and is one list.
    EXPECT_EQ(text::fontCatalogue()[4].name, "Be Vietnam Pro Black (Orv)");
    // Compares addresses: both calls must return a reference to the same object, not equal copies.
    EXPECT_EQ(&text::fontCatalogue(), &text::fontCatalogue());
}

TEST(FontCatalogue, ControlValuesAreClampedIntoTheList) {
    const std::vector<text::FontEntry> catalogue = text::buildFontCatalogue({});
    // -3 is raised to 0, 7 is used as it stands, and 99 falls to the last index, 8.
    EXPECT_EQ(text::fontForOption(catalogue, -3).name, "Built-in Pixel");
    EXPECT_EQ(text::fontForOption(catalogue, 7).name, "VT323 (Orv)");
    EXPECT_EQ(text::fontForOption(catalogue, 99).name, "Press Start 2P (Orv)");
}

TEST(FontCatalogue, ReadsNamesRanksThemAndSortsOutDuplicates) {
    TempFolder folder;
    // Windows English beats Unicode and Macintosh names whatever their order.
    folder.write("ranked.ttf", nameOnlyFont({macName(1, "Mac Name"), unicodeName(1, "Unicode Name"),
                                             windowsName(1, "Ranked"), windowsName(1, "Later Equal Rank"),
                                             windowsName(1, "German", 0x0407)}));
    // Unicode beats Macintosh when there is no Windows English name.
    folder.write("unicode.ttf", nameOnlyFont({macName(1, "Mac Only"), unicodeName(1, "Uni")}));
    // Typographic family and subfamily win over names 1 and 2.
    folder.write("typo.TTF", nameOnlyFont({windowsName(1, "Typo Legacy"), windowsName(2, "Bold"),
                                           windowsName(16, "Typo"), windowsName(17, "Semi Condensed")}));
    // "Regular" and "Book" add nothing to the displayed name, while "Italic" below does: the list
    // expects "Plain", "Bookish" and "Styled Italic". The mixed-case extensions check that case
    // does not matter.
    folder.write("regular.otf", nameOnlyFont({windowsName(1, "Plain"), windowsName(2, "Regular")}));
    folder.write("book.OTF", nameOnlyFont({windowsName(1, "Bookish"), windowsName(2, "Book")}));
    folder.write("styled.Ttc", nameOnlyFont({windowsName(1, "Styled"), windowsName(2, "Italic")}));
    // A family name starting with a dot is expected to be left out.
    folder.write("hidden.ttf", nameOnlyFont({windowsName(1, ".Hidden")}));
    // The byte 0xE9 is outside ASCII and is expected to come out as a question mark, "Caf?".
    folder.write("latin1.ttf", nameOnlyFont({macName(1, "Caf\xE9")}));
    // The same family installed twice, and a copy of an embedded family.
    folder.write("dup1.ttf", family("Twice"));
    folder.write("nested/dup2.ttf", family("Twice"));
    // This copy stays in the list: the embedded font is called "Anton (Orv)", so the two names
    // differ.
    folder.write("anton.ttf", family("Anton"));
    // Names that are not font files.
    folder.write(".ttf", family("Only Extension"));
    folder.write("notes.txt", family("Text File"));
    folder.write("fontttf", family("No Dot"));
    // Depth: the folder and three levels below it.
    folder.write("a/b/c/shallow.ttf", family("Three Down"));
    // d is the fourth level below the folder, one too deep, so "Four Down" is missing from the
    // expected names.
    folder.write("a/b/c/d/deep.ttf", family("Four Down"));

    const std::vector<text::FontEntry> catalogue = text::buildFontCatalogue({folder.path()});
    const std::vector<std::string> expected = {"Anton",       "Bookish",    "Caf?",       "Plain",
                                               "Ranked",      "Styled Italic", "Three Down", "Twice",
                                               "Typo Semi Condensed", "Uni"};
    EXPECT_EQ(installedNames(catalogue), expected);
    for (size_t i = 9; i < catalogue.size(); ++i) {
        EXPECT_EQ(catalogue[i].data, nullptr);
        EXPECT_EQ(catalogue[i].faceIndex, 0);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means that
        // the path starts with the folder.
        EXPECT_EQ(catalogue[i].path.rfind(folder.path(), 0), 0u) << catalogue[i].path;
    }
    EXPECT_EQ(catalogue[1].name, "Anton (Orv)");
}

// "Zeta" is found first and in both folders, yet must appear once and after "Eta". The missing
// folder stands between the two real ones to show that the scan goes on past it.
TEST(FontCatalogue, ScansSeveralFoldersIntoOneSortedList) {
    TempFolder machine, user;
    machine.write("m.ttf", family("Zeta"));
    user.write("u.ttf", family("Eta"));
    user.write("m.ttf", family("Zeta"));
    const std::vector<std::string> expected = {"Eta", "Zeta"};
    EXPECT_EQ(installedNames(text::buildFontCatalogue({machine.path(), user.path() + "/missing", user.path()})),
              expected);
}

TEST(FontCatalogue, TakesTheFirstEightFacesOfACollection) {
    TempFolder folder;
    std::vector<std::string> families;
    // Twelve faces, "Face A" to "Face L", four more than are taken from one collection.
    for (int k = 0; k < 12; ++k) families.push_back("Face " + std::string(1, char('A' + k)));
    folder.write("many.ttc", collection(families));

    const std::vector<text::FontEntry> catalogue = text::buildFontCatalogue({folder.path()});
    // Asserted because the loop below indexes up to entry 16.
    ASSERT_EQ(catalogue.size(), 9u + 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(catalogue[9 + k].name, families[k]);
        // The index is the face's position within the collection, which is needed to find it in
        // the shared file.
        EXPECT_EQ(catalogue[9 + k].faceIndex, k);
    }
}

TEST(FontCatalogue, SkipsBrokenFilesWithoutStopping) {
    TempFolder folder;
    const std::string good = family("Good");
    auto withTableCount = [&](uint16_t count) {
        std::string f = good;
        // Offset 4 of the file header holds the number of tables.
        put16(f, 4, count);
        return f;
    };
    auto withNameLength = [&](uint32_t length) {
        std::string f = good;
        put32(f, 12 + 12, length);
        return f;
    };
    auto withNameOffset = [&](uint32_t offset) {
        std::string f = good;
        put32(f, 12 + 8, offset);
        return f;
    };
    std::string shortCollection = collection({"Cut"});
    // 14 bytes keep the 12-byte collection header but only half of the first face's 4-byte offset.
    shortCollection.resize(14);
    std::string hugeCollectionCount = collection({"Counted"});
    put32(hugeCollectionCount, 8, 0xFFFFFFFFu);
    // A 6-byte header and one 12-byte record need 18 bytes, one more than this table has.
    std::string tinyNameTable = sfnt({{"name", std::string(17, '\0')}});
    // With a single directory entry the table's data starts at 12 + 16 = 28, and its record count
    // lies 2 bytes further on.
    put16(tinyNameTable, 12 + 16 + 2, 1);  // one record announced, none fits

    // The two shortest cuts fall at 11 bytes, one below the file header's 12, and at 20, halfway
    // through the first directory entry, which spans bytes 12 to 28.
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"empty.ttf", ""},
        {"short.ttf", good.substr(0, 11)},
        {"directory-cut.ttf", good.substr(0, 20)},
        {"name-cut.ttf", good.substr(0, good.size() - 8)},
        {"zero-tables.ttf", withTableCount(0)},
        {"too-many-tables.ttf", withTableCount(81)},
        {"zero-name.ttf", withNameLength(0)},
        {"huge-name.ttf", withNameLength(1024 * 1024 + 1)},
        {"far-name.ttf", withNameOffset(0x7FFFFFF0u)},
        {"short-collection.ttc", shortCollection},
        {"tiny-name.ttf", tinyNameTable},
        {"random.ttf", std::string("\x01\x02\x03\x04 this is not a font at all")},
    };
    for (const auto& [name, bytes] : broken) folder.write(name, bytes);
    folder.write("counted.ttc", hugeCollectionCount);  // the count is limited to 8; the first face is whole
    folder.write("good.ttf", good);

    const std::vector<std::string> expected = {"Counted", "Good"};
    EXPECT_EQ(installedNames(text::buildFontCatalogue({folder.path()})), expected);
}

TEST(FontCatalogue, NameRecordsOutsideTheTableAreIgnored) {
    std::string table = nameTable({windowsName(1, "Inside"), windowsName(2, "Outside")});
    // 6 + 12 steps over the header and the first record, and + 10 reaches the second record's
    // string offset. The family must survive without its style.
    put16(table, 6 + 12 + 10, 0xFFF0);  // the style string starts far beyond the table
    EXPECT_EQ(text::displayNameFromNameTable(reinterpret_cast<const unsigned char*>(table.data()), table.size()),
              "Inside");
    // Records past the announced count are not read.
    std::string counted = nameTable({windowsName(1, "First"), windowsName(2, "Bold")});
    // The "Bold" record and its string are still in the table; only the count hides them, so the
    // name must not become "First Bold".
    put16(counted, 2, 1);
    EXPECT_EQ(text::displayNameFromNameTable(reinterpret_cast<const unsigned char*>(counted.data()), counted.size()),
              "First");
}

TEST(FontCatalogue, EndsAtSevenHundredEntries) {
    TempFolder folder;
    std::vector<std::string> families;
    // 9 fixed entries and 720 files would make 729, more than the limit of 700.
    for (int i = 0; i < 720; ++i) {
        char name[16];
        // Three digits with leading zeros make the alphabetical order equal the numerical one.
        std::snprintf(name, sizeof name, "F%03d", i);
        families.push_back(name);
        folder.write(std::string(name) + ".ttf", family(name));
    }
    const std::vector<text::FontEntry> catalogue = text::buildFontCatalogue({folder.path()});
    ASSERT_EQ(catalogue.size(), 700u);
    EXPECT_EQ(catalogue[9].name, "F000");
    // 700 - 9 leaves 691 installed fonts, F000 to F690. Folders are listed in no promised order,
    // so this also shows that the fonts kept are the first by name.
    EXPECT_EQ(catalogue.back().name, "F690");
}

TEST(FontCatalogue, OffersOnlyFacesWithTrueTypeOutlinesAndOpensOnlyRegularFiles) {
    TempFolder folder;
    const std::string name = nameTable({windowsName(1, "Postscript Outlines")});
    // The tag needs its trailing space, because sfnt copies exactly four bytes of it. Both
    // PostScript files have a valid name table, so only the kind of outline can rule them out.
    folder.write("cff.otf", sfnt({{"CFF ", std::string(64, '\0')}, {"name", name}}));
    folder.write("cff2.otf", sfnt({{"CFF2", std::string(64, '\0')}, {"name", name}}));
    // Has the same extension as the two files above, so the tables must decide, not the file name.
    folder.write("truetype.otf", family("TrueType Outlines"));
    // A FIFO named like a font would block an ordinary open for ever.
    ASSERT_EQ(::mkfifo((folder.path() + "/waiting.ttf").c_str(), 0600), 0);
    // Getting as far as the comparison already shows that the scan did not hang on the FIFO.
    const std::vector<std::string> expected = {"TrueType Outlines"};
    EXPECT_EQ(installedNames(text::buildFontCatalogue({folder.path()})), expected);
}
