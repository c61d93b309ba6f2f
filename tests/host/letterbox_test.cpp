// Fitting pictures into viewports of another aspect: bars of opaque black, the picture centred and
// untouched, and sizes that cannot be fitted refused without changing anything.
#include "host/Letterbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> numbered(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(1 + i % 250);
    return p;
}

struct FitCase {
    int w, h, viewW, viewH;
    int wantW, wantH;  // padded size
};

class LetterboxFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(LetterboxFits, PadsToTheViewportAspectWithThePictureCentred) {
    const FitCase c = GetParam();
    int w = c.w, h = c.h;
    const std::vector<uint8_t> original = numbered(w, h);
    std::vector<uint8_t> rgba = original;
    ASSERT_TRUE(host::letterbox(w, h, rgba, c.viewW, c.viewH));
    ASSERT_EQ(w, c.wantW);
    ASSERT_EQ(h, c.wantH);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
    const int x0 = (w - c.w) / 2, y0 = (h - c.h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* px = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const bool inPicture = x >= x0 && x < x0 + c.w && y >= y0 && y < y0 + c.h;
            if (inPicture) {
                const uint8_t* src = &original[(static_cast<size_t>(y - y0) * c.w + (x - x0)) * 4];
                ASSERT_EQ(0, std::memcmp(px, src, 4)) << x << "," << y;
            } else {
                ASSERT_EQ(px[0] + px[1] + px[2], 0) << x << "," << y;
                ASSERT_EQ(px[3], 255) << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LetterboxFits,
    ::testing::Values(FitCase{40, 30, 16, 9, 53, 30},    // 4:3 into 16:9: bars left and right
                      FitCase{64, 16, 16, 9, 64, 36},    // wide into 16:9: bars above and below
                      FitCase{30, 40, 1280, 720, 71, 40},  // portrait
                      FitCase{32, 18, 1280, 720, 32, 18},  // the same aspect: unchanged
                      FitCase{1, 1, 3, 1, 3, 1}),
    [](const ::testing::TestParamInfo<FitCase>& info) {
        const FitCase& c = info.param;
        return std::to_string(c.w) + "x" + std::to_string(c.h) + "_into_" + std::to_string(c.viewW) + "x" +
               std::to_string(c.viewH);
    });

TEST(Letterbox, RefusesWhatCannotBeFittedAndLeavesThePictureAlone) {
    struct Case {
        int w, h, viewW, viewH;
        size_t bytes;
    } cases[] = {
        {0, 10, 16, 9, 0},             // no picture
        {10, 10, 0, 9, 400},           // no viewport
        {10, 10, 16, -1, 400},         // negative viewport
        {10, 10, 16, 9, 399},          // pixels missing
        {16000, 1, 20000, 1, 64000},   // would grow past 16384 a side
        {1, 20000, 16, 9, 80000},
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        std::vector<uint8_t> rgba(c.bytes, 7);
        EXPECT_FALSE(host::letterbox(w, h, rgba, c.viewW, c.viewH)) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(rgba.size(), c.bytes);
    }
}

TEST(Letterbox, FitsAPictureInsideABoxKeepingItsAspect) {
    struct Case {
        int w, h, boxW, boxH;
        host::FitRect want;
    } cases[] = {
        {1920, 1398, 1152, 720, {81, 0, 989, 720}},  // taller than the box: bars at the sides
        {1920, 1080, 1280, 800, {0, 40, 1280, 720}},  // wider: bars above and below
        {64, 36, 1280, 720, {0, 0, 1280, 720}},       // the same aspect: the whole box
        {10000, 1, 100, 100, {0, 49, 100, 1}},         // never thinner than a pixel
        {0, 10, 100, 50, {0, 0, 100, 50}},             // no picture: the whole box
    };
    for (const Case& c : cases) {
        const host::FitRect r = host::fitInside(c.w, c.h, c.boxW, c.boxH);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.want.height) << c.w << "x" << c.h;
    }
}

}  // namespace
