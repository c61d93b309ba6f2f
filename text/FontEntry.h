// One selectable font: the built-in pixel font, a font embedded in the module, or an installed one.
#pragma once

#include <cstdint>
#include <string>

namespace text {

struct FontEntry {
    std::string name;                     // display name (UTF-8); also part of label cache keys
    std::string path;                     // installed fonts: full UTF-8 path; empty otherwise
    int32_t faceIndex = 0;                // face inside a collection file; 0 otherwise
    const unsigned char* data = nullptr;  // embedded fonts: the whole file in read-only data
    uint64_t dataSize = 0;

    // True for entries drawn from TrueType/OpenType outlines, false for the built-in pixel font.
    bool isOutlineFont() const { return data != nullptr || !path.empty(); }
};

}  // namespace text
