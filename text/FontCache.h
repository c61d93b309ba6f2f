// Fonts parsed once per process and shared by every effect instance.
#pragma once

#include "text/FontEntry.h"

#include <stb/stb_truetype.h>

#include <cstdint>
#include <string>
#include <vector>

namespace text {

struct LoadedFont {
    std::vector<unsigned char> bytes;  // the file, for installed fonts; embedded fonts stay in place
    stbtt_fontinfo info{};
    uint32_t glyphDataEnd = 0;
    int ascent = 0;   // font units, from the horizontal header
    int descent = 0;
    bool ok = false;  // parsed, and its ascender lies above its descender

    // Glyph of a code point, 0 (the missing glyph) when the font has none.
    int glyphIndex(int32_t codePoint) const;
};

// Parses font data in place (the bytes must outlive `font`); sets `ok` on success.
void parseFont(LoadedFont& font, const unsigned char* data, size_t size, int faceIndex);

// Cache key: the display name for embedded fonts, otherwise path + "#" + face index.
std::string fontCacheKey(const FontEntry& entry);

// The loaded font of an entry, read and parsed on first use. A font that fails stays failed for
// the rest of the process. The reference stays valid until the process ends.
const LoadedFont& loadFont(const FontEntry& entry);

}  // namespace text
