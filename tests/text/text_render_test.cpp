// The two text renderers, the shrink rule, the font cache and the glyph cache, without GL.
#include "FontFileBuilder.h"

#include "text/EmbeddedFonts.h"
#include "text/FontCache.h"
#include "text/GlyphCache.h"
#include "text/PixelFont.h"
#include "text/TextLimits.h"
#include "text/TrueTypeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fonttest;

namespace {

const text::FontEntry& embedded(const char* family) {
    for (const text::FontEntry& e : text::embeddedFonts()) {
        if (e.name == std::string(family) + " (Orv)") return e;
    }
    throw std::runtime_error("no such embedded font");
}

std::string embeddedBytes(const char* family) {
    const text::FontEntry& e = embedded(family);
    return std::string(reinterpret_cast<const char*>(e.data), e.dataSize);
}

// A font parsed from a private copy of its bytes, outside the process-wide cache.
struct OwnedFont {
    explicit OwnedFont(std::string b) : bytes(std::move(b)) {
        text::parseFont(font, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
    }
    std::string bytes;
    text::LoadedFont font;
};

uint8_t at(const text::TextImage& image, int x, int y) { return image.pixels[size_t(y) * image.width + x]; }

// Columns [first, last] holding any ink, or {-1, -1}.
std::pair<int, int> inkedColumns(const text::TextImage& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height; ++y) {
            if (at(image, x, y)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

float advanceOf(const text::LoadedFont& font, int glyph, float scale) {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font.info, glyph, &advance, &bearing);
    return float(advance) * scale;
}

}  // namespace

TEST(PixelFontRenderer, CellSizeFollowsTheRowHeight) {
    struct Case {
        int rowHeight, width, height;
    };
    for (const Case& c : {Case{48, 52, 40}, Case{64, 78, 60}, Case{19, 13, 10}, Case{20, 26, 20}, Case{5, 13, 10}}) {
        SCOPED_TRACE(c.rowHeight);
        const text::TextImage image = text::renderPixelFont("AB", c.rowHeight);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
    }
    EXPECT_EQ(text::renderPixelFont("", 48).width, 8);
    EXPECT_EQ(text::renderPixelFont("", 48).height, 40);
}

TEST(PixelFontRenderer, DrawsGlyphRowsAsSolidBlocks) {
    const text::TextImage image = text::renderPixelFont("AB", 48);  // c = 4
    // "A" row 0 is 0x0E: columns 1 to 3 of the cell, each 4 texels, 8 texels below the top.
    for (int x = 0; x < 28; ++x) {
        const bool inked = x >= 4 + 4 && x < 4 + 16;
        EXPECT_EQ(at(image, x, 8), inked ? 255 : 0) << x;
        EXPECT_EQ(at(image, x, 11), inked ? 255 : 0) << x;
        EXPECT_EQ(at(image, x, 7), 0) << x;
    }
    // "B" starts one cell (24 texels) later; its row 0 is 0x1E.
    EXPECT_EQ(at(image, 28, 8), 255);
    EXPECT_EQ(at(image, 27, 8), 0);
    // Folded letters draw exactly like their base letters; the degree sign has its own glyph.
    EXPECT_EQ(text::renderPixelFont("Caf\xC3\xA9", 48).pixels, text::renderPixelFont("Cafe", 48).pixels);
    EXPECT_EQ(text::renderPixelFont("Nguy\xE1\xBB\x85n", 48).pixels, text::renderPixelFont("Nguyen", 48).pixels);
    const text::TextImage degree = text::renderPixelFont("\xC2\xB0", 19);
    EXPECT_EQ(at(degree, 2, 2), 255);  // 0x0C in the top row: columns 1 and 2
    EXPECT_EQ(at(degree, 1, 2), 0);
}

TEST(PixelFontRenderer, KeepsAbsurdLinesBounded) {
    const text::TextImage image = text::renderPixelFont(std::string(1 << 20, 'W'), 48);
    EXPECT_EQ(image.width, 4 * (6 * int(text::kMaxCodePointsPerLine) + 1));
}

TEST(ShrinkToWidth, AveragesBoxesAndCentresTheRows) {
    text::TextImage wide;
    wide.width = 3000;
    wide.height = 40;
    wide.pixels.assign(size_t(3000) * 40, 255);
    const text::TextImage shrunk = text::shrinkToWidth(wide, 1024);
    ASSERT_EQ(shrunk.width, 1024);
    ASSERT_EQ(shrunk.height, 40);
    const int m = int(40 * (1024.0f / 3000.0f));  // 13 rows
    const int top = (40 - m) / 2;
    for (int y = 0; y < 40; ++y) {
        const bool band = y >= top && y < top + m;
        EXPECT_EQ(at(shrunk, 0, y), band ? 255 : 0) << y;
        EXPECT_EQ(at(shrunk, 1023, y), band ? 255 : 0) << y;
    }
    // A checkerboard of columns averages to grey.
    for (int x = 0; x < wide.width; ++x) {
        for (int y = 0; y < wide.height; ++y) wide.pixels[size_t(y) * 3000 + x] = (x % 2) ? 255 : 0;
    }
    const uint8_t mid = at(text::shrinkToWidth(wide, 1000), 500, 20);  // boxes of 3 columns
    EXPECT_TRUE(mid == 85 || mid == 170) << int(mid);
    // Narrow images are left alone.
    EXPECT_EQ(text::shrinkToWidth(wide, 3000).pixels, wide.pixels);
}

TEST(TrueTypeRenderer, WidthFollowsTheAdvanceRule) {
    const text::LoadedFont& font = text::loadFont(embedded("Oswald"));
    ASSERT_TRUE(font.ok);
    const int P = 39;
    const float scale = float(P) / float(font.ascent - font.descent);
    for (const char* word : {"AVATAR", "Ti", "x", " "}) {
        SCOPED_TRACE(word);
        const auto image = text::renderTrueType(embedded("Oswald"), word, P);
        ASSERT_TRUE(image);
        float total = 0.0f;
        const std::string s = word;
        for (size_t i = 0; i < s.size(); ++i) {
            const int glyph = font.glyphIndex(s[i]);
            total += advanceOf(font, glyph, scale);
            if (i + 1 < s.size()) {
                total += float(stbtt_GetGlyphKernAdvance(&font.info, glyph, font.glyphIndex(s[i + 1]))) * scale;
            }
        }
        EXPECT_EQ(image->width, std::max(8, int(4.0f + total) + 8));
        EXPECT_EQ(image->height, int(float(font.ascent - font.descent) * scale) + 8);
        // More than seven texels follow the last pen position; ink never reaches the last 4 columns.
        EXPECT_LT(inkedColumns(*image).second, image->width - 4);
    }
    // The pair "AV" is kerned in this font, so kerning really entered the rule above.
    EXPECT_NE(stbtt_GetGlyphKernAdvance(&font.info, font.glyphIndex('A'), font.glyphIndex('V')), 0);
}

TEST(TrueTypeRenderer, DrawsMissingAccentsFromTheFallbackFont) {
    const text::FontEntry& pixelStyle = embedded("Press Start 2P");
    const text::LoadedFont& primary = text::loadFont(pixelStyle);
    const text::LoadedFont& fallback = text::loadFont(text::fallbackFont());
    ASSERT_TRUE(primary.ok);
    ASSERT_TRUE(fallback.ok);
    ASSERT_EQ(primary.glyphIndex(0x1EC5), 0) << "the pixel-style font is expected to lack U+1EC5";
    ASSERT_NE(fallback.glyphIndex(0x1EC5), 0);
    // The fallback font is the same cache entry as its catalogue entry.
    EXPECT_EQ(&text::loadFont(text::embeddedFonts()[3]), &fallback);

    const int P = 39;
    const auto image = text::renderTrueType(pixelStyle, "\xE1\xBB\x85", P);
    ASSERT_TRUE(image);
    const float scale = float(P) / float(primary.ascent - primary.descent);
    const float fallbackScale = float(P) * 0.92f / float(fallback.ascent - fallback.descent);
    const int baseline = int(float(primary.ascent) * scale) + 4;
    const text::GlyphBitmap glyph = text::glyphBitmap(fallback, fallbackScale, 0x1EC5, 0.0f);
    ASSERT_GT(glyph.width, 0);
    EXPECT_EQ(image->width, int(4.0f + advanceOf(fallback, fallback.glyphIndex(0x1EC5), fallbackScale)) + 8);

    text::TextImage expected;
    expected.width = image->width;
    expected.height = image->height;
    expected.pixels.assign(image->pixels.size(), 0);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            const int tx = 4 + glyph.x0 + x, ty = baseline + glyph.y0 + y;
            if (tx >= 0 && tx < expected.width && ty >= 0 && ty < expected.height) {
                expected.pixels[size_t(ty) * expected.width + tx] = glyph.pixels[size_t(y) * glyph.width + x];
            }
        }
    }
    EXPECT_EQ(image->pixels, expected.pixels);

    // Without a usable fallback the primary font's missing glyph is drawn instead.
    const auto alone = text::renderTrueType(primary, nullptr, "\xE1\xBB\x85", P);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->width, int(4.0f + advanceOf(primary, 0, scale)) + 8);
}

TEST(TrueTypeRenderer, RejectsFontsWithoutAScale) {
    std::string bytes = embeddedBytes("Anton");
    const uint32_t hhea = findTable(bytes, "hhea").first;
    ASSERT_NE(hhea, 0u);
    put16(bytes, hhea + 4, 100);      // ascender
    put16(bytes, hhea + 6, 100);      // descender: nothing between them
    OwnedFont flat(bytes);
    EXPECT_FALSE(flat.font.ok);
    put16(bytes, hhea + 6, 200);      // upside down
    OwnedFont inverted(bytes);
    EXPECT_FALSE(inverted.font.ok);
    EXPECT_FALSE(text::renderTrueType(flat.font, nullptr, "Anton", 39));

    // Such a font as the fallback simply means no fallback.
    const text::LoadedFont& primary = text::loadFont(embedded("Anton"));
    const auto withBroken = text::renderTrueType(primary, &inverted.font, "Nguy\xE1\xBB\x85n", 39);
    const auto without = text::renderTrueType(primary, nullptr, "Nguy\xE1\xBB\x85n", 39);
    ASSERT_TRUE(withBroken && without);
    EXPECT_EQ(withBroken->pixels, without->pixels);
}

TEST(TrueTypeRenderer, KeepsAbsurdLinesBounded) {
    const auto image = text::renderTrueType(embedded("Anton"), std::string(1 << 20, 'W'), 39);
    const auto capped = text::renderTrueType(embedded("Anton"), std::string(text::kMaxCodePointsPerLine, 'W'), 39);
    ASSERT_TRUE(image && capped);
    EXPECT_EQ(image->width, capped->width);

    // Advance widths a font can claim would make a line millions of texels wide: it fails instead.
    std::string bytes = embeddedBytes("Anton");
    const uint32_t hhea = findTable(bytes, "hhea").first;
    const uint32_t hmtx = findTable(bytes, "hmtx").first;
    put16(bytes, hhea + 4, 1);
    put16(bytes, hhea + 6, 0);
    const uint16_t longMetrics = get16(bytes, hhea + 34);
    for (uint32_t g = 0; g < longMetrics; ++g) put16(bytes, hmtx + 4 * g, 0x7FFF);
    OwnedFont wide(bytes);
    ASSERT_TRUE(wide.font.ok);
    EXPECT_FALSE(text::renderTrueType(wide.font, nullptr, "WW", 39));
    text::clearGlyphCache();
}

TEST(FontCache, ReadsInstalledFontsOnceAndRemembersFailures) {
    const std::string path = (std::string(ORV_BINARY_DIR) + "/font-cache-test.ttf");
    writeFile(path, embeddedBytes("VT323"));
    text::FontEntry installed;
    installed.name = "VT323";
    installed.path = path;
    EXPECT_EQ(text::fontCacheKey(installed), path + "#0");
    const text::LoadedFont& first = text::loadFont(installed);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.bytes.size(), embedded("VT323").dataSize);
    text::FontEntry sameFileOtherName = installed;
    sameFileOtherName.name = "Other";
    EXPECT_EQ(&text::loadFont(sameFileOtherName), &first);

    text::FontEntry secondFace = installed;
    secondFace.faceIndex = 1;  // a plain font file has only face 0
    EXPECT_FALSE(text::loadFont(secondFace).ok);

    text::FontEntry missing;
    missing.name = "Missing";
    missing.path = path + ".missing";
    EXPECT_FALSE(text::loadFont(missing).ok);
    writeFile(missing.path, embeddedBytes("VT323"));  // appearing later does not matter: failures are kept
    EXPECT_FALSE(text::loadFont(missing).ok);
    EXPECT_FALSE(text::renderTrueType(missing, "text", 39));
    std::remove(missing.path.c_str());
    std::remove(path.c_str());
}

TEST(FontCache, EveryEmbeddedFontLoads) {
    for (const text::FontEntry& entry : text::embeddedFonts()) {
        SCOPED_TRACE(entry.name);
        const text::LoadedFont& font = text::loadFont(entry);
        EXPECT_TRUE(font.ok);
        EXPECT_TRUE(font.bytes.empty());  // used in place
        EXPECT_NE(font.glyphIndex('A'), 0);
    }
}

TEST(FontCache, BrokenCopiesOfARealFontFailOrDrawWithoutCrashing) {
    const std::string good = embeddedBytes("Share Tech Mono");
    // Truncations at many points, and single corrupted bytes in the table directory and tables.
    for (size_t cut : {size_t(0), size_t(4), size_t(12), size_t(100), size_t(300), good.size() / 3,
                       good.size() / 2, good.size() - 1}) {
        OwnedFont font(good.substr(0, cut));
        if (font.font.ok) (void)text::renderTrueType(font.font, nullptr, "Probe 123", 20);
    }
    for (size_t i = 0; i < 12 + 16 * size_t(get16(good, 4)); i += 3) {
        std::string bytes = good;
        bytes[i] = static_cast<char>(0xFF);
        OwnedFont font(bytes);
        if (font.font.ok) (void)text::renderTrueType(font.font, nullptr, "Probe 123", 20);
    }
    text::clearGlyphCache();
}

TEST(GlyphCache, UsesEighthPixelStepsAndEmptiesItselfPastItsBound) {
    text::clearGlyphCache();
    const text::LoadedFont& font = text::loadFont(embedded("Anton"));
    const float scale = 24.0f / float(font.ascent - font.descent);
    text::glyphBitmap(font, scale, 'A', 0.0f);
    text::glyphBitmap(font, scale, 'A', 0.03f);  // rounds to step 0: a hit
    EXPECT_EQ(text::glyphCacheCount(), 1u);
    text::glyphBitmap(font, scale, 'A', 0.95f);  // step 7, not 8
    text::glyphBitmap(font, scale, 'A', 0.874f);  // also step 7
    EXPECT_EQ(text::glyphCacheCount(), 2u);

    // Glyphs thousands of texels high fill 48 MiB in a few entries; the next miss empties the cache.
    const float huge = 3800.0f / float(font.ascent - font.descent);
    size_t entries = text::glyphCacheCount();
    bool emptied = false;
    for (int32_t cp = 'A'; cp <= 'Z' && !emptied; ++cp) {
        const text::GlyphBitmap glyph = text::glyphBitmap(font, huge, cp, 0.0f);
        ASSERT_LE(glyph.width, text::kMaxGlyphSide);
        emptied = text::glyphCacheCount() < entries;
        entries = text::glyphCacheCount();
    }
    ASSERT_TRUE(emptied) << "the cache never passed its bound";
    EXPECT_EQ(text::glyphCacheCount(), 1u);
    EXPECT_LE(text::glyphCacheBytes(), text::kGlyphCacheBudget / 2);
    text::clearGlyphCache();
}
