// Rasterised glyphs shared process-wide, per font, scale, code point and 1/8-pixel position.
#pragma once

#include "text/FontCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace text {

struct GlyphBitmap {
    int x0 = 0;  // top-left corner relative to the pen on the baseline; y grows downwards
    int y0 = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height coverage bytes
};

// Accounted bytes (pixels + 104 per glyph) above which the whole cache is emptied on a miss.
constexpr size_t kGlyphCacheBudget = 48u * 1024 * 1024;
constexpr int kMaxGlyphSide = 4095;
// Outline segments times bitmap perimeter above which a glyph is not drawn: the rasteriser's work
// grows with both, and a crafted outline of thousands of long zigzag edges would otherwise hold
// the cache's lock for seconds. Real glyphs stay far below it even thousands of texels high.
constexpr int64_t kMaxGlyphWork = 4'000'000;

// The glyph drawn at a pen position whose fractional part is `fraction` (rounded to 1/8 px).
GlyphBitmap glyphBitmap(const LoadedFont& font, float scale, int32_t codePoint, float fraction);

// The cache's accounted bytes and glyph count.
size_t glyphCacheBytes();
size_t glyphCacheCount();
// Empties the cache (a font's glyphs must not outlive the font).
void clearGlyphCache();

}  // namespace text
