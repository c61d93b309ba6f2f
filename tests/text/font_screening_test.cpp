// Screening of glyph outlines before drawing: what a glyph may cost is bounded, so a crafted font
// cannot hold the glyph cache's lock for seconds.
#include "FontFileBuilder.h"

#include "text/FontSanity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// stbtt_fontinfo keeps a pointer to the font data rather than a copy, so bytes sits beside info
// and must stay unchanged and in place once the constructor has run.
struct ScreenedFont {
    std::string bytes;
    stbtt_fontinfo info{};
    uint32_t glyphDataEnd = 0;
    bool ok = false;
    explicit ScreenedFont(std::string data) : bytes(std::move(data)) {
        // Taken from the member after the move, since the parameter's storage may no longer hold
        // the font.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        ok = text::initCheckedFont(info, p, bytes.size(), text::fontFaceOffset(p, bytes.size(), 0), glyphDataEnd);
    }
    // Meaningful only when ok is true, which is why both tests assert it first.
    bool sound(int glyph) const { return text::glyphOutlineIsSound(info, glyphDataEnd, glyph); }
};

TEST(GlyphScreening, BoundsTheComponentsAndPointsAGlyphMayCost) {
    // Glyph 1 is the plain outline, glyph 2 refers to it repeatedly, so points multiply: 100 * 100
    // = 10000 passes, 1000 * 50 = 50000 fails. 1 * 1000 fails on its component count alone.
    struct Case {
        const char* what;
        int basePoints, references;
        bool simpleSound, compositeSound;
    } cases[] = {
        {"an accented letter", 60, 2, true, true},
        {"a detailed glyph", 12000, 1, true, true},
        {"a glyph of many parts", 100, 100, true, true},
        {"too many points once composed", 1000, 50, true, false},
        {"too many components", 1, 1000, true, false},
        {"too many points in one outline", 20000, 1, false, false},
    };
    for (const Case& c : cases) {
        ScreenedFont font(fonttest::compositeGlyphFont(c.basePoints, c.references));
        ASSERT_TRUE(font.ok) << c.what;
        EXPECT_EQ(font.sound(1), c.simpleSound) << c.what;
        EXPECT_EQ(font.sound(2), c.compositeSound) << c.what;
    }
}

TEST(GlyphScreening, RejectsTheCraftedFontKeptForTheFuzzRun) {
    ScreenedFont font(fonttest::readFile(ORV_SOURCE_DIR "/tests/text/fuzz/regressions/composite-thousands-of-references.ttf"));
    ASSERT_TRUE(font.ok);
    EXPECT_TRUE(font.sound(1));
    EXPECT_FALSE(font.sound(2));
}

}  // namespace
