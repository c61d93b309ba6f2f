// Builds small font files for tests: a table directory with whatever tables a test needs (often
// only a name table), collections of such faces, and edits of real font files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fonttest {

struct NameRecord {
    uint16_t platform;
    uint16_t encoding;
    uint16_t language;
    uint16_t nameId;
    std::string bytes;  // already encoded
};

// Windows-platform English name, Unicode-platform name and Macintosh Roman name.
NameRecord windowsName(uint16_t nameId, const std::string& ascii, uint16_t language = 0x0409);
NameRecord unicodeName(uint16_t nameId, const std::string& ascii);
NameRecord macName(uint16_t nameId, const std::string& bytes);

std::string nameTable(const std::vector<NameRecord>& records);

struct Table {
    std::string tag;
    std::string data;
};
// One face whose offset table starts at `base` within the final file.
std::string sfnt(const std::vector<Table>& tables, uint32_t base = 0);
// A face holding a name table with the given records and an empty glyph table (TrueType outlines).
std::string nameOnlyFont(const std::vector<NameRecord>& records, uint32_t base = 0);
// A collection of name-only faces, one per family name.
std::string collection(const std::vector<std::string>& families);

// A whole TrueType face with three glyphs: 0 empty, 1 ("A") a simple outline of `basePoints`
// points in one contour, 2 ("B") a composite of `references` copies of glyph 1.
std::string compositeGlyphFont(int basePoints, int references);

// Big-endian writes into a byte string.
void put16(std::string& s, size_t at, uint16_t v);
void put32(std::string& s, size_t at, uint32_t v);
uint16_t get16(const std::string& s, size_t at);
uint32_t get32(const std::string& s, size_t at);

// Offset and length of a table in a font file, or {0, 0}.
std::pair<uint32_t, uint32_t> findTable(const std::string& font, const char* tag);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace fonttest
