/*
 * Checks the framework's size, timing and ring buffer arithmetic with plain numbers, so no GL
 * context is needed. The size functions depend on their arguments alone and are driven by tables
 * whose rows can stand in any order. The frame interval and the bar counter keep their memory in
 * variables the caller passes in, so there each step builds on the one before.
 */
#include "framework/FrameMath.h"
#include "framework/PingPong.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fx::Size;

TEST(FrameMath, FieldHeightFollowsTheViewportAspect) {
    // The field is 480 wide and its height is 480 * h / w: 1080 by 1920 gives 853. The result
    // stays within 16 and 1920 and the context's limit, but 16 wins even over a limit of 0. An
    // empty viewport counts as square, and the huge height must not overflow.
    struct { int w, h, limit, field; } cases[] = {
        {1920, 1080, 16384, 270}, {1080, 1920, 16384, 853}, {100, 1, 16384, 16}, {4000, 100, 16384, 16},
        {0, 0, 16384, 480}, {1280, 720, 16384, 270},
        // Viewports much taller than wide stay within the context's limit.
        {480, 1920, 16384, 1920}, {16, 1024, 16384, 1920}, {1, 2147483647, 16384, 1920}, {2, 4000, 1024, 1024},
        {16, 1024, 0, 16},
    };
    for (auto c : cases) EXPECT_EQ(fx::fieldHeight(c.w, c.h, c.limit), c.field) << c.w << "x" << c.h;
}

TEST(FrameMath, RenderScaleKeepsTheMainPassNearA4KPixelCount) {
    // Auto takes the root of 4K's pixel count over the viewport's: 7680 by 4320 has four times the
    // pixels, so 0.5.
    struct { int index, w, h; double scale; Size internal; } cases[] = {
        {0, 3840, 2160, 1.0, {3840, 2160}},   // c = 1 is not below 0.92
        {0, 7680, 4320, 0.5, {3840, 2160}},
        {0, 4000, 2200, 1.0, {4000, 2200}},   // only slightly above: c = 0.97, no scaling
        {1, 7680, 4320, 1.0, {7680, 4320}},
        {2, 1920, 1080, 0.75, {1440, 810}},
        {3, 1920, 1080, 0.5, {960, 540}},
        {3, 20, 20, 0.5, {16, 16}},            // never below 16
        {0, 0, 0, 1.0, {16, 16}},
    };
    for (auto c : cases) {
        double s = fx::renderScale(c.index, c.w, c.h);
        EXPECT_NEAR(s, c.scale, 1e-9) << c.index << " " << c.w << "x" << c.h;
        EXPECT_EQ(fx::internalSize(c.w, c.h, s), c.internal) << c.index << " " << c.w << "x" << c.h;
    }
}

TEST(FrameMath, PreSizeNeverDropsBelow720LinesAndKeepsItsBudget) {
    // Half of 1920 by 1080 would be 540 lines, so it is raised to 720. Half of 3840 by 2160 has
    // twice the budget's pixels and shrinks by a further 0.707 to 1357 by 763.
    struct { Size internal; Size pre; } cases[] = {
        {{1067, 600}, {1067, 600}},
        {{1920, 1080}, {1280, 720}},
        {{3840, 2160}, {1357, 763}},
        {{16, 16}, {16, 16}},
    };
    for (auto c : cases) {
        Size p = fx::preSize(c.internal, 0.5, 1036800.0);
        EXPECT_EQ(p, c.pre) << c.internal.width << "x" << c.internal.height << " gave " << p.width << "x" << p.height;
    }
    EXPECT_EQ(fx::preSize({1920, 1080}, 0.5, 100.0), (Size{85, 48}));  // budget raised to 4,096
}

TEST(FrameMath, CappedSizesStayWithin2073600Pixels) {
    EXPECT_EQ(fx::cappedSize(1920, 1080, 0.5), (Size{960, 540}));
    EXPECT_EQ(fx::cappedSize(3840, 2160, 1.0), (Size{1920, 1080}));
    EXPECT_EQ(fx::cappedSize(10, 10, 0.1), (Size{8, 8}));
    Size big = fx::cappedSize(7680, 4320, 1.0);
    EXPECT_LE(static_cast<double>(big.width) * big.height, 2073600.0);
}

TEST(FrameMath, FrameIntervalIsClampedAndStartsAtOneSixtieth) {
    // A negative time means no frame yet. The last time is updated even when time steps back, so
    // 12.001 is measured from 12.0 and its 0.001 s is raised to 1/240.
    double last = -1.0;
    struct { double now; float dt; } steps[] = {
        {10.0, 1.0f / 60.0f},        // nothing known yet
        {10.0, 1.0f / 60.0f},        // time stands still
        {10.0 + 1.0 / 30.0, 1.0f / 30.0f},
        {12.0 + 1.0 / 30.0, 1.0f / 15.0f},  // a jump of 2 s
        {12.0, 1.0f / 60.0f},        // steps back
        {12.001, 1.0f / 240.0f},
    };
    for (auto s : steps) {
        EXPECT_NEAR(fx::frameInterval(s.now, last), s.dt, 1e-6) << s.now;
        EXPECT_EQ(last, s.now);
    }
}

TEST(FrameMath, BarsAreCountedWhenThePhaseWrapsOnly) {
    float counter = 0.0f, last = 0.0f;
    EXPECT_FLOAT_EQ(fx::advanceBars(0.95f, counter, last), 0.95f);
    EXPECT_FLOAT_EQ(fx::advanceBars(0.02f, counter, last), 1.02f);  // 0.95 -> 0.02 adds a bar
    EXPECT_FLOAT_EQ(fx::advanceBars(0.6f, counter, last), 1.6f);
    EXPECT_FLOAT_EQ(fx::advanceBars(0.3f, counter, last), 1.3f);    // 0.6 -> 0.3 does not
}

TEST(FrameMath, PerFrameFactorsFollowTheFrameRate) {
    EXPECT_NEAR(fx::perFrameFactor(0.9 * 0.8, 1.0f / 60.0f), 0.72, 1e-6);   // Edge_Smooth 0.8 at 60 fps
    // The factor is meant for 60 frames a second; a frame twice as long applies it twice.
    EXPECT_NEAR(fx::perFrameFactor(0.99, 1.0f / 30.0f), 0.99 * 0.99, 1e-6); // Motion_Decay 0.99 at 30 fps
    EXPECT_EQ(fx::perFrameFactor(0.0, 1.0f / 60.0f), 0.0);                  // Edge_Smooth 0
}

TEST(FrameMath, EchoSlotsRunNewestFirstAndRepeatTheOldest) {
    // Three slots, written 0, 1, 2 then 0 again: the write index is 1 and slot 0 is the newest.
    const int n = 3, w = 1;
    // The slot is the write index minus one minus the age, wrapped: age 1 gives 1 - 1 - 1 = -1,
    // which is slot 2.
    EXPECT_EQ(fx::echoSlot(0, n, w), 0);
    EXPECT_EQ(fx::echoSlot(1, n, w), 2);
    EXPECT_EQ(fx::echoSlot(2, n, w), 1);
    EXPECT_EQ(fx::echoSlot(3, n, w), 1);  // echoTex3 repeats the oldest
    EXPECT_EQ(fx::echoSlot(0, 4, 0), 3);
    EXPECT_EQ(fx::echoSlot(0, 1, 0), 0);
}

TEST(PingPong, TheFirstTwoFramesPassThroughBeforeBlending) {
    fx::PingPong pair;
    // Blending waits until both halves of the pair have been written once; two advances also bring
    // the index back to 0.
    EXPECT_EQ(pair.warm(), 0.0f);
    pair.advance();
    EXPECT_EQ(pair.warm(), 0.0f);
    pair.advance();
    EXPECT_EQ(pair.warm(), 1.0f);
    EXPECT_EQ(pair.index, 0);
}

}  // namespace
