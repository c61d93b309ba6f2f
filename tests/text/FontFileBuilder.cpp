/*
 * Assembles font files as byte strings with big-endian fields. put16 and put32 overwrite bytes
 * that must already exist, so headers and tables start as zero-filled strings of their full fixed
 * size. nameTable and sfnt are the building blocks; the functions that make whole faces and
 * collections combine them. Table offsets count from the start of the final file, which is why a
 * face inside a collection has to know its base. Directory checksums stay zero.
 */
#include "FontFileBuilder.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace fonttest {

void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v & 0xFF);
}
void put32(std::string& s, size_t at, uint32_t v) {
    put16(s, at, static_cast<uint16_t>(v >> 16));
    put16(s, at + 2, static_cast<uint16_t>(v & 0xFFFF));
}
uint16_t get16(const std::string& s, size_t at) {
    // Without the casts, a byte of 0x80 or more would be sign-extended where char is signed and
    // would corrupt the upper half.
    return static_cast<uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}
uint32_t get32(const std::string& s, size_t at) { return (uint32_t(get16(s, at)) << 16) | get16(s, at + 2); }

// Puts a zero byte before each character, which is valid UTF-16 for ASCII input only: "Ab" becomes
// 00 41 00 62.
static std::string utf16be(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back('\0');
        out.push_back(c);
    }
    return out;
}

NameRecord windowsName(uint16_t nameId, const std::string& ascii, uint16_t language) {
    return {3, 1, language, nameId, utf16be(ascii)};
}
NameRecord unicodeName(uint16_t nameId, const std::string& ascii) { return {0, 3, 0, nameId, utf16be(ascii)}; }
NameRecord macName(uint16_t nameId, const std::string& bytes) { return {1, 0, 0, nameId, bytes}; }

std::string nameTable(const std::vector<NameRecord>& records) {
    // A 6-byte header and 12 bytes per record precede the strings, so two records put the storage
    // at 30. String offsets in the records count from there.
    const size_t storage = 6 + records.size() * 12;
    std::string table(storage, '\0');
    put16(table, 2, static_cast<uint16_t>(records.size()));
    put16(table, 4, static_cast<uint16_t>(storage));
    std::string strings;
    for (size_t i = 0; i < records.size(); ++i) {
        const NameRecord& r = records[i];
        const size_t at = 6 + i * 12;
        put16(table, at, r.platform);
        put16(table, at + 2, r.encoding);
        put16(table, at + 4, r.language);
        put16(table, at + 6, r.nameId);
        put16(table, at + 8, static_cast<uint16_t>(r.bytes.size()));
        // Taken before the string is appended, so it is this string's start: after "First", 10
        // bytes in UTF-16, the next one gets 10.
        put16(table, at + 10, static_cast<uint16_t>(strings.size()));
        strings += r.bytes;
    }
    return table + strings;
}

std::string sfnt(const std::vector<Table>& tables, uint32_t base) {
    std::string head(12 + tables.size() * 16, '\0');
    put32(head, 0, 0x00010000);
    put16(head, 4, static_cast<uint16_t>(tables.size()));
    std::string body;
    for (size_t i = 0; i < tables.size(); ++i) {
        const size_t at = 12 + i * 16;
        std::memcpy(&head[at], tables[i].tag.data(), 4);
        // head already has its full size, so the offset is final: with two tables and base 0, the
        // first table's data starts at 12 + 32 = 44.
        put32(head, at + 8, static_cast<uint32_t>(base + head.size() + body.size()));
        // Records the unpadded length; the zero bytes added below only bring the next table to a
        // multiple of four.
        put32(head, at + 12, static_cast<uint32_t>(tables[i].data.size()));
        body += tables[i].data;
        while (body.size() % 4) body.push_back('\0');
    }
    return head + body;
}

std::string nameOnlyFont(const std::vector<NameRecord>& records, uint32_t base) {
    // The empty glyf table adds no bytes, so it shares its offset with the name table; its
    // directory entry alone marks the face as TrueType.
    return sfnt({{"glyf", ""}, {"name", nameTable(records)}}, base);
}

std::string collection(const std::vector<std::string>& families) {
    std::string file(12 + families.size() * 4, '\0');
    std::memcpy(&file[0], "ttcf", 4);
    put32(file, 4, 0x00010000);
    put32(file, 8, static_cast<uint32_t>(families.size()));
    for (size_t k = 0; k < families.size(); ++k) {
        // The current size is both the offset listed for this face and its base. With three
        // families the first face starts at 12 + 12 = 24.
        put32(file, 12 + k * 4, static_cast<uint32_t>(file.size()));
        file += nameOnlyFont({windowsName(1, families[k])}, static_cast<uint32_t>(file.size()));
    }
    return file;
}

// Expects a single face with a complete directory, not a collection, and does no length checks
// before reading the count.
std::pair<uint32_t, uint32_t> findTable(const std::string& font, const char* tag) {
    const uint16_t count = get16(font, 4);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = 12 + size_t(i) * 16;
        if (font.compare(at, 4, tag) == 0) return {get32(font, at + 8), get32(font, at + 12)};
    }
    return {0, 0};
}

// A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string compositeGlyphFont(int basePoints, int references) {
    std::string head(54, '\0');
    put32(head, 0, 0x00010000);
    put32(head, 12, 0x5F0F3CF5);
    put16(head, 18, 1000);  // units per em
    put16(head, 50, 1);     // long glyph offsets
    std::string hhea(36, '\0');
    put32(hhea, 0, 0x00010000);
    put16(hhea, 4, 800);
    put16(hhea, 6, static_cast<uint16_t>(-200));
    put16(hhea, 34, 3);
    std::string maxp(6, '\0');
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, 3);
    std::string hmtx(12, '\0');
    for (int g = 0; g < 3; ++g) put16(hmtx, g * 4, 600);
    // One Windows Unicode subtable of format 0: "A" and "B".
    std::string cmap(4 + 8 + 262, '\0');
    // The table is a 4-byte header, one 8-byte encoding record and a 262-byte subtable: 6 bytes of
    // header, then one glyph number for each of 256 codes. Hence the subtable offset 12, and 'A'
    // at 12 + 6 + 65 = 83.
    put16(cmap, 2, 1);
    put16(cmap, 4, 3);
    put16(cmap, 6, 1);
    put32(cmap, 8, 12);
    put16(cmap, 12, 0);
    put16(cmap, 14, 262);
    cmap[12 + 6 + 'A'] = 1;
    cmap[12 + 6 + 'B'] = 2;

    std::string simple(10, '\0');
    put16(simple, 0, 1);
    put16(simple, 6, 100);
    put16(simple, 8, 100);
    std::string endPoint(4, '\0');
    // A contour is described by the index of its last point, so basePoints must be at least 1.
    put16(endPoint, 0, static_cast<uint16_t>(basePoints - 1));  // then no instructions
    simple += endPoint;
    simple += std::string(static_cast<size_t>(basePoints), '\x37');  // on curve, short positive x and y
    // One-byte steps from point to point, all x first and then all y. They alternate, so the
    // outline climbs like a staircase: (0,1), (1,1), (1,2), (2,2).
    for (int i = 0; i < basePoints; ++i) simple += std::string(1, static_cast<char>(i % 2)) ;
    for (int i = 0; i < basePoints; ++i) simple += std::string(1, static_cast<char>((i + 1) % 2));
    if (simple.size() % 2) simple.push_back('\0');
    std::string composite(10, '\0');
    // A contour count of -1 marks a composite glyph.
    put16(composite, 0, 0xFFFF);
    for (int i = 0; i < references; ++i) {
        std::string component(8, '\0');
        // 0x0020 announces another component, so the last one must lack it: three references give
        // 0x0023, 0x0023, 0x0003. The offsets stay zero, which stacks the copies on one another.
        put16(component, 0, static_cast<uint16_t>(0x0003 | (i + 1 < references ? 0x0020 : 0)));  // word x/y offsets
        put16(component, 2, 1);
        composite += component;
    }
    const std::string glyf = simple + composite;
    // One entry per glyph plus an end mark. The first two stay zero, which makes glyph 0 empty and
    // starts glyph 1 at 0.
    std::string loca(16, '\0');
    put32(loca, 8, static_cast<uint32_t>(simple.size()));
    put32(loca, 12, static_cast<uint32_t>(glyf.size()));
    // Listed in ascending tag order, which the format wants in the directory and sfnt does not
    // establish itself.
    return sfnt({{"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca},
                 {"maxp", maxp}, {"name", nameTable({windowsName(1, "Composite Test")})}});
}

}  // namespace fonttest
