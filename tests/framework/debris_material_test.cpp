// The material table's selection and the simulation's seed.
#include "framework/DebrisMaterial.h"

#include <gtest/gtest.h>

namespace {

// Checks the debris code against fixed expectations: options map to table rows, rows keep
// consistent shapes, sizes and collision scales, and the seed cycles with the frame number. The
// tests share no state and need no GL context.
TEST(DebrisMaterial, TheMaterialOptionSelectsARow) {
    struct Case {
        // From option 2 up the expected row is option - 2, held to 0..9: 7 gives 5, while 15 gives
        // 13 and so 9.
        int option, autoMaterial, row;
    } cases[] = {
        {0, 3, -1},   // "None"
        {1, 3, 3},    // "Auto": the effect's own material
        {1, 12, 9},   // clamped
        {2, 3, 0},    // "Fragment"
        {7, 0, 5},    // "Gas Fire"
        {11, 0, 9},   // "Digital"
        {15, 0, 9},
        {-2, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fx::debrisMaterialRow(c.option, c.autoMaterial), c.row) << c.option << " auto " << c.autoMaterial;
}

TEST(DebrisMaterial, ShapesFollowTheRowsAndOnlyLightIgnoresCollisions) {
    for (int row = 0; row < fx::kDebrisMaterials; ++row) {
        const fx::DebrisMaterial& m = fx::debrisMaterial(row);
        EXPECT_EQ(m.shape, row < 4 ? row : row - 1) << row;  // the two drops share a shape
        EXPECT_LT(m.shape, fx::kDebrisShapes) << row;        // a draw program draws it
        EXPECT_EQ(m.collideScale, row == 6 ? 0.0f : 1.0f) << row;
        EXPECT_LT(m.sizeMin, m.sizeMax) << row;
    }
    EXPECT_EQ(&fx::debrisMaterial(-1), &fx::debrisMaterial(0));
    EXPECT_EQ(&fx::debrisMaterial(10), &fx::debrisMaterial(9));
}

TEST(DebrisMaterial, TheSeedRepeatsAfter9973DebrisFrames) {
    EXPECT_FLOAT_EQ(fx::debrisSeed(0), 1.0f);
    EXPECT_FLOAT_EQ(fx::debrisSeed(1), 1.61803f);
    for (std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5000}, std::uint64_t{9972},
                            std::uint64_t{1} << 40}) {
        // Equality is exact even at 2^40, where a float cannot tell neighbouring frame numbers
        // apart; n = 9972 puts n + 1 on the wrap.
        EXPECT_EQ(fx::debrisSeed(n), fx::debrisSeed(n + 9973)) << n;
        EXPECT_NE(fx::debrisSeed(n), fx::debrisSeed(n + 1)) << n;
    }
}

}  // namespace
