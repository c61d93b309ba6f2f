/*
 * Measures a line first and draws it second. Each code point gets a font and glyph, and the kerned
 * advances are summed, so the width is checked before the image is allocated. A pen then walks the
 * same advances along the baseline, merging glyph bitmaps into the image. The FontEntry overload
 * only loads the fonts and hands them to the other one.
 */
#include "text/TrueTypeRenderer.h"

#include "text/EmbeddedFonts.h"
#include "text/GlyphCache.h"
#include "text/TextLimits.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace text {
namespace {

// Font, scale and glyph belong together: a glyph index means nothing in another font.
struct PlacedChar {
    int32_t codePoint;
    const LoadedFont* font;
    float scale;
    int glyph;
};

constexpr float kMaxPenTravel = 1 << 20;

}  // namespace

std::optional<TextImage> renderTrueType(const LoadedFont& primary, const LoadedFont* fallback, std::string_view utf8,
                                        int pixelHeight) {
    if (!primary.ok || pixelHeight < 1) return std::nullopt;
    if (fallback && !fallback->ok) fallback = nullptr;
    const float P = static_cast<float>(pixelHeight);
    // With ascent 800, descent -200 and pixelHeight 50 the scale is 0.05, giving an image 58 high
    // with its baseline at row 44.
    const float scale = P / static_cast<float>(primary.ascent - primary.descent);
    const float fallbackScale = fallback ? P * 0.92f / static_cast<float>(fallback->ascent - fallback->descent) : 0.0f;

    const int height = static_cast<int>(static_cast<float>(primary.ascent - primary.descent) * scale) + 8;
    const int baseline = static_cast<int>(static_cast<float>(primary.ascent) * scale) + 4;

    std::vector<int32_t> codePoints = decodeUtf8(utf8);
    if (codePoints.size() > kMaxCodePointsPerLine) codePoints.resize(kMaxCodePointsPerLine);
    std::vector<PlacedChar> chars;
    chars.reserve(codePoints.size());
    for (int32_t cp : codePoints) {
        PlacedChar c{cp, &primary, scale, primary.glyphIndex(cp)};
        // Glyph 0 is the missing-character glyph. ASCII stays in the primary font even then, and
        // so does a character both fonts lack.
        if (cp > 127 && fallback && c.glyph == 0) {
            const int other = fallback->glyphIndex(cp);
            if (other != 0) c = PlacedChar{cp, fallback, fallbackScale, other};
        }
        chars.push_back(c);
    }

    std::vector<float> advances(chars.size());
    float total = 0.0f;
    for (size_t j = 0; j < chars.size(); ++j) {
        const PlacedChar& c = chars[j];
        int advance = 0, leftBearing = 0;
        stbtt_GetGlyphHMetrics(&c.font->info, c.glyph, &advance, &leftBearing);
        float a = static_cast<float>(advance) * c.scale;
        // Kerning pairs exist only within one font, so none is applied where the font changes or
        // after the last character.
        if (j + 1 < chars.size() && chars[j + 1].font == c.font) {
            a += static_cast<float>(stbtt_GetGlyphKernAdvance(&c.font->info, c.glyph, chars[j + 1].glyph)) * c.scale;
        }
        advances[j] = a;
        total += a;
    }

    // Widths in 64 bits before anything is allocated: a hostile font or text cannot ask for gigabytes.
    const double used = 4.0 + static_cast<double>(total);
    // Written as a negated <= so that a NaN width is refused too.
    if (!(used + 8.0 <= static_cast<double>(kMaxLineImageWidth))) return std::nullopt;
    TextImage image;
    image.width = used <= 0.0 ? 8 : std::max(8, static_cast<int>(4.0f + total) + 8);
    image.height = height;
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);

    float penX = 4.0f;
    for (size_t j = 0; j < chars.size(); ++j) {
        const PlacedChar& c = chars[j];
        // Fonts with negative advances can walk the pen far off the image; nothing to draw there.
        if (!(std::fabs(penX) < kMaxPenTravel)) {
            // Converting such a value to int could be undefined; the advance still counts, as
            // later ones may bring the pen back.
            penX += advances[j];
            continue;
        }
        const int ix = static_cast<int>(penX);
        const GlyphBitmap glyph = glyphBitmap(*c.font, c.scale, c.codePoint, penX - static_cast<float>(ix));
        const int64_t left = int64_t(ix) + glyph.x0;
        const int64_t top = int64_t(baseline) + glyph.y0;
        for (int y = 0; y < glyph.height; ++y) {
            const int64_t ty = top + y;
            if (ty < 0 || ty >= image.height) continue;
            uint8_t* row = image.pixels.data() + static_cast<size_t>(ty) * static_cast<size_t>(image.width);
            const uint8_t* source = glyph.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(glyph.width);
            for (int x = 0; x < glyph.width; ++x) {
                const int64_t tx = left + x;
                // Keeps the stronger coverage where glyphs overlap, so a later glyph's empty
                // texels do not erase an earlier one.
                if (tx >= 0 && tx < image.width) row[tx] = std::max(row[tx], source[x]);
            }
        }
        penX += advances[j];
    }
    return image;
}

std::optional<TextImage> renderTrueType(const FontEntry& font, std::string_view utf8, int pixelHeight) {
    const LoadedFont& primary = loadFont(font);
    if (!primary.ok) return std::nullopt;
    // primary is still read after this second loadFont, so that call must leave the first
    // reference valid.
    return renderTrueType(primary, &loadFont(fallbackFont()), utf8, pixelHeight);
}

}  // namespace text
