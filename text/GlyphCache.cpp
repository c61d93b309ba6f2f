/*
 * Draws glyphs on demand and keeps them in one map for the whole process, guarded by a single
 * mutex. glyphBitmap reduces its arguments to a key, returns a copy on a hit, and otherwise calls
 * rasterise and stores what it gives. An empty bitmap from a refused glyph is stored as well, so
 * the refusal is not worked out again on each call.
 */
#include "text/GlyphCache.h"

#include "text/FontSanity.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace text {
namespace {

using GlyphKey = std::tuple<const LoadedFont*, uint32_t, int32_t, int>;

struct GlyphCache {
    std::mutex mutex;
    std::map<GlyphKey, GlyphBitmap> glyphs;
    size_t bytes = 0;
};

GlyphCache& cache() {
    static GlyphCache instance;
    return instance;
}

GlyphBitmap rasterise(const LoadedFont& font, float scale, int32_t codePoint, int step) {
    GlyphBitmap glyph;
    if (!font.ok) return glyph;
    const int index = font.glyphIndex(codePoint);
    // Has to pass before the library touches the outline, because the box and shape calls below
    // read it without checks.
    if (!glyphOutlineIsSound(font.info, font.glyphDataEnd, index)) return glyph;
    const float shift = static_cast<float>(step) * 0.125f;
    int left = 0, top = 0, right = 0, bottom = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&font.info, index, scale, scale, shift, 0.0f, &left, &top, &right, &bottom);
    const int64_t width = int64_t(right) - left;
    const int64_t height = int64_t(bottom) - top;
    if (width < 1 || width > kMaxGlyphSide || height < 1 || height > kMaxGlyphSide) return glyph;
    stbtt_vertex* vertices = nullptr;
    // The shape is fetched only for its vertex count and freed at once. The bitmap call builds its
    // own.
    const int vertexCount = stbtt_GetGlyphShape(&font.info, index, &vertices);
    stbtt_FreeShape(&font.info, vertices);
    if (int64_t(vertexCount) * (width + height) > kMaxGlyphWork) return glyph;
    glyph.x0 = left;
    glyph.y0 = top;
    glyph.width = static_cast<int>(width);
    glyph.height = static_cast<int>(height);
    glyph.pixels.assign(static_cast<size_t>(width * height), 0);
    stbtt_MakeGlyphBitmapSubpixel(&font.info, glyph.pixels.data(), glyph.width, glyph.height, glyph.width, scale,
                                  scale, shift, 0.0f, index);
    return glyph;
}

}  // namespace

GlyphBitmap glyphBitmap(const LoadedFont& font, float scale, int32_t codePoint, float fraction) {
    int step = static_cast<int>(8.0f * fraction + 0.5f);
    // A fraction of 0.3 gives step 2, while 0.97 rounds to 8 and is held at 7 instead of moving on
    // to the next pixel.
    step = step < 0 ? 0 : (step > 7 ? 7 : step);
    uint32_t scaleBits = 0;
    // Comparing scales as bits keeps the map's order valid even for NaN.
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    const GlyphKey key{&font, scaleBits, codePoint, step};

    GlyphCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto found = c.glyphs.find(key);
    if (found != c.glyphs.end()) return found->second;
    // Tested before the new glyph is added, so the total can pass the budget by one glyph until
    // the next miss.
    if (c.bytes > kGlyphCacheBudget) {
        c.glyphs.clear();
        c.bytes = 0;
    }
    GlyphBitmap glyph = rasterise(font, scale, codePoint, step);
    c.bytes += glyph.pixels.size() + 104;
    return c.glyphs.emplace(key, std::move(glyph)).first->second;
}

size_t glyphCacheBytes() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    return cache().bytes;
}

size_t glyphCacheCount() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    return cache().glyphs.size();
}

void clearGlyphCache() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    cache().glyphs.clear();
    cache().bytes = 0;
}

}  // namespace text
