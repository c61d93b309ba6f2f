// Reading display names out of font files: the face list of a file (collections included) and
// the family and style names of each face's name table. Reads only headers and name tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace text {

// Limits that keep reading a hostile or broken file cheap.
constexpr int64_t kMaxFontFileBytes = 64 * 1024 * 1024;
constexpr int kMaxFacesPerCollection = 8;
constexpr int kMaxFontTables = 80;
constexpr uint32_t kMaxNameTableBytes = 1024 * 1024;

struct FaceName {
    int32_t faceIndex = 0;
    std::string displayName;  // UTF-8
};

// The display name of every face of an open font file that has one and TrueType outlines, in
// face order. Broken, oversized or truncated files give fewer names or none.
std::vector<FaceName> readFaceNames(std::FILE* file);

// Display name from the bytes of one name table: family (typographic family first) and style,
// the style left out when it is empty, "Regular" or "Book". Empty when the family is empty or
// starts with ".".
std::string displayNameFromNameTable(const unsigned char* table, size_t size);

}  // namespace text
