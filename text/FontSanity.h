// Screening of font data before stb_truetype reads it. The library trusts every offset and count
// in a font file; these checks make sure each read it will make stays inside the file, so a
// broken or hostile font fails cleanly instead of reading out of bounds.
#pragma once

#include <stb/stb_truetype.h>

#include <cstddef>
#include <cstdint>

namespace text {

// Offset of face `faceIndex` in a font file or collection, or -1 when there is no such face.
int64_t fontFaceOffset(const unsigned char* data, size_t size, int faceIndex);

// Initialises `info` for the face at `faceOffset` after checking every table the library uses.
// Kerning tables that do not check out are switched off rather than failing the font. Fonts
// with CFF outlines are not accepted. `glyphDataEnd` receives the end of the glyph table.
bool initCheckedFont(stbtt_fontinfo& info, const unsigned char* data, size_t size, int64_t faceOffset,
                     uint32_t& glyphDataEnd);

// True when the library can draw the glyph without reading outside the glyph table: simple
// outlines fit, composite glyphs nest at most a few levels and stay within a size budget.
bool glyphOutlineIsSound(const stbtt_fontinfo& info, uint32_t glyphDataEnd, int glyph);

}  // namespace text
