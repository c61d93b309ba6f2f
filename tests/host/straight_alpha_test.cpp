// Premultiplied pixels as the module draws them, written with the straight alpha PNG defines.
#include "host/StraightAlpha.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Each colour channel becomes value x 255 / alpha: 10 at alpha 60 gives 42.5, stored as 43, and 90
// at alpha 60 would give 382.5, so it stops at 255. Zero alpha has nothing to divide by and clears
// the colour.
TEST(StraightAlpha, DividesColourByAlphaRoundingAndCapping) {
    struct Case { std::array<uint8_t, 4> premultiplied, straight; const char* what; } cases[] = {
        {{200, 100, 0, 255}, {200, 100, 0, 255}, "opaque pixels are unchanged"},
        {{64, 32, 128, 128}, {128, 64, 255, 128}, "half transparent: colour doubled"},
        {{1, 0, 0, 3}, {85, 0, 0, 3}, "nearly transparent, rounded to nearest"},
        {{90, 10, 0, 60}, {255, 43, 0, 60}, "colour brighter than alpha allows is capped"},
        {{20, 20, 20, 0}, {0, 0, 0, 0}, "fully transparent becomes transparent black"},
    };
    for (const auto& c : cases) {
        auto pixel = c.premultiplied;
        headless::unpremultiply(pixel.data(), 1);
        EXPECT_EQ(pixel, c.straight) << c.what;
    }
}

TEST(StraightAlpha, ConvertsEveryPixelOfARow) {
    // The middle pixel gives 50 x 255 / 100 = 127.5, rounded to 128. Its opaque and empty
    // neighbours differ in alpha, so using one alpha for the whole row would show.
    uint8_t row[12] = {255, 255, 255, 255, 50, 50, 50, 100, 0, 0, 0, 0};
    headless::unpremultiply(row, 3);
    const uint8_t expected[12] = {255, 255, 255, 255, 128, 128, 128, 100, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(row[i], expected[i]) << i;
}

}  // namespace
