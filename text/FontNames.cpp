/*
 * Finds display names for the faces of a font file by reading its headers and name tables straight
 * from disk. readFaceNames turns the file into a list of face offsets, faceDisplayName follows one
 * offset to the table directory and loads the name table, and displayNameFromNameTable picks the
 * best family and style strings from those bytes. A failed read or a count outside the limits ends
 * in an empty name, and a face with an empty name is left out of the result.
 */
#include "text/FontNames.h"

#include <climits>
#include <cstring>

namespace text {
namespace {

uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// Each byte is widened before its shift, since a byte of 0x80 or more shifted left by 24 would not
// fit a signed int.
uint32_t u32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool readExactly(std::FILE* file, void* out, size_t bytes) {
    return std::fread(out, 1, bytes, file) == bytes;
}

bool seekTo(std::FILE* file, uint64_t offset) {
    // fseek takes a long, which has only 32 bits on some platforms, so a larger offset is refused
    // rather than cut short.
    if (offset > static_cast<uint64_t>(LONG_MAX)) return false;
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

// One code unit at a time, surrogate halves left unpaired.
void appendUtf16Unit(std::string& out, uint32_t unit) {
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        // Three-byte form, for example 0x20AC becomes E2 82 AC: the top 4 bits, the middle 6 and
        // the low 6.
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

enum NameSlot { kFamily, kSubfamily, kTypographicFamily, kTypographicSubfamily, kSlotCount };

int slotOfNameId(uint16_t nameId) {
    switch (nameId) {
        case 1: return kFamily;
        case 2: return kSubfamily;
        case 16: return kTypographicFamily;
        case 17: return kTypographicSubfamily;
        default: return -1;
    }
}

// The display name of the face whose offset table starts at faceOffset, or empty.
std::string faceDisplayName(std::FILE* file, uint32_t faceOffset) {
    unsigned char header[12];
    if (!seekTo(file, faceOffset) || !readExactly(file, header, sizeof header)) return {};
    const int tableCount = u16(header + 4);
    if (tableCount < 1 || tableCount > kMaxFontTables) return {};

    unsigned char records[kMaxFontTables * 16];
    // The records follow the 12-byte header directly, so no seek is needed. The count check above
    // keeps the read inside the fixed buffer.
    if (!readExactly(file, records, static_cast<size_t>(tableCount) * 16)) return {};
    const unsigned char* nameRecord = nullptr;
    bool trueTypeOutlines = false;
    for (int i = 0; i < tableCount; ++i) {
        const unsigned char* record = records + i * 16;
        if (std::memcmp(record, "name", 4) == 0) nameRecord = record;
        if (std::memcmp(record, "glyf", 4) == 0) trueTypeOutlines = true;
    }
    // Only faces with TrueType outlines can be drawn; others (CFF outlines) are not offered.
    if (!nameRecord || !trueTypeOutlines) return {};
    // Table offsets count from the start of the file, also inside a collection, so faceOffset is
    // not added.
    const uint32_t offset = u32(nameRecord + 8);
    const uint32_t length = u32(nameRecord + 12);
    if (length < 1 || length > kMaxNameTableBytes) return {};

    std::vector<unsigned char> table(length);
    if (!seekTo(file, offset) || !readExactly(file, table.data(), table.size())) return {};
    return displayNameFromNameTable(table.data(), table.size());
}

}  // namespace

std::string displayNameFromNameTable(const unsigned char* table, size_t size) {
    if (!table || size < 6) return {};
    const size_t recordCount = u16(table + 2);
    const size_t storage = u16(table + 4);

    std::string names[kSlotCount];
    int ranks[kSlotCount] = {0, 0, 0, 0};
    // Records of 12 bytes follow the 6-byte header, and the loop stops at the first one that is
    // cut off. With 40 bytes, two records are read (6 + 24 = 30) whatever the count says, because
    // a third would end at 42.
    for (size_t i = 0; i < recordCount && 6 + (i + 1) * 12 <= size; ++i) {
        const unsigned char* record = table + 6 + i * 12;
        const uint16_t platform = u16(record);
        const uint16_t encoding = u16(record + 2);
        const uint16_t language = u16(record + 4);
        const int slot = slotOfNameId(u16(record + 6));
        const size_t length = u16(record + 8);
        const size_t start = storage + u16(record + 10);
        if (slot < 0 || start + length > size) continue;

        const unsigned char* bytes = table + start;
        std::string decoded;
        int rank = 0;
        if ((platform == 0 || platform == 3) && length >= 2) {
            for (size_t k = 0; k + 1 < length; k += 2) appendUtf16Unit(decoded, u16(bytes + k));
            // US English from the Windows platform ranks highest, then other UTF-16 names, then
            // Mac Roman. Only a strictly higher rank replaces a name below, so the first of equals
            // stays.
            rank = (platform == 3 && language == 0x0409) ? 3 : 2;
        } else if (platform == 1 && encoding == 0 && length >= 1) {
            // Mac Roman agrees with UTF-8 only in the ASCII range, so other bytes become '?' to
            // keep the result valid UTF-8.
            for (size_t k = 0; k < length; ++k) decoded.push_back(bytes[k] < 0x80 ? static_cast<char>(bytes[k]) : '?');
            rank = 1;
        } else {
            continue;
        }
        if (rank > ranks[slot] && !decoded.empty()) {
            names[slot] = std::move(decoded);
            ranks[slot] = rank;
        }
    }

    const std::string& family = names[kTypographicFamily].empty() ? names[kFamily] : names[kTypographicFamily];
    const std::string& style =
        names[kTypographicSubfamily].empty() ? names[kSubfamily] : names[kTypographicSubfamily];
    if (family.empty() || family[0] == '.') return {};
    if (style.empty() || style == "Regular" || style == "Book") return family;
    return family + " " + style;
}

std::vector<FaceName> readFaceNames(std::FILE* file) {
    std::vector<FaceName> result;
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return result;
    const long size = std::ftell(file);
    if (size < 0 || size > kMaxFontFileBytes || std::fseek(file, 0, SEEK_SET) != 0) return result;

    unsigned char header[12];
    if (!readExactly(file, header, sizeof header)) return result;
    std::vector<uint32_t> faceOffsets;
    if (header[0] == 't' && header[1] == 't' && header[2] == 'c' && header[3] == 'f') {
        const uint32_t count = u32(header + 8);
        const size_t faces = count < uint32_t(kMaxFacesPerCollection) ? count : kMaxFacesPerCollection;
        unsigned char offsets[kMaxFacesPerCollection * 4];
        if (readExactly(file, offsets, faces * 4)) {
            for (size_t k = 0; k < faces; ++k) faceOffsets.push_back(u32(offsets + k * 4));
        }
    } else {
        faceOffsets.push_back(0);
    }

    for (size_t k = 0; k < faceOffsets.size(); ++k) {
        std::string name = faceDisplayName(file, faceOffsets[k]);
        // k is the position in the collection, not in the result: if face 1 has no usable name,
        // the list holds indices 0 and 2.
        if (!name.empty()) result.push_back({static_cast<int32_t>(k), std::move(name)});
    }
    return result;
}

}  // namespace text
