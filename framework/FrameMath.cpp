/*
 * Works out target sizes, frame intervals and ring slots from plain numbers, without touching
 * OpenGL; state such as the last time or the bar count belongs to the caller and is updated
 * through references.
 */
#include "framework/FrameMath.h"

#include <algorithm>
#include <cmath>

namespace fx {

int nearest(double x) { return static_cast<int>(std::lround(x)); }

int fieldHeight(int viewportWidth, int viewportHeight, int maxHeight) {
    const double w = std::max(1, viewportWidth);
    const double h = std::max(1, viewportHeight);
    const double limit = std::max(16, std::min(kMaxFieldHeight, maxHeight));
    // 1920 x 1080 gives 480 x 1080 / 1920 = 270 rows.
    return std::max(16, nearest(std::min(limit, kFieldWidth * h / w)));
}

double renderScale(int index, int width, int height) {
    switch (index) {
        case 1: return 1.0;
        case 2: return 0.75;
        case 3: return 0.5;
        default: break;
    }
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    if (pixels > 1.0) {
        // Auto aims at 8,294,400 pixels: 7680 x 4320 gives 0.5. 4096 x 2160 gives about 0.97, too
        // small a saving, and stays at 1.
        const double c = std::sqrt(8294400.0 / pixels);
        if (c < 0.92) return c;
    }
    return 1.0;
}

Size internalSize(int width, int height, double scale) {
    return {std::max(16, nearest(width * scale)), std::max(16, nearest(height * scale))};
}

namespace {
Size limitPixels(Size s, double limit) {
    const double pixels = static_cast<double>(s.width) * s.height;
    if (pixels > limit) {
        // The root spreads the cut over both sides: 3840 x 2160 with a limit of 2,073,600 is four
        // times too large, so k is 0.5 and the result 1920 x 1080.
        const double k = 1.0 / std::sqrt(pixels / limit);
        s.width = std::max(8, static_cast<int>(s.width * k));
        s.height = std::max(8, static_cast<int>(s.height * k));
    }
    return s;
}
}  // namespace

Size cappedSize(int width, int height, double scale) {
    Size s{std::max(8, nearest(width * scale)), std::max(8, nearest(height * scale))};
    return limitPixels(s, 2073600.0);
}

Size preSize(Size internal, double preScale, double pixelBudget) {
    // Keeps the pre pass near 720 rows or more before the budget applies: 1920 x 1080 at scale 0.5
    // is raised to 2/3, giving 1280 x 720.
    const double floorScale = std::min(1.0, 720.0 / std::max(1, internal.height));
    const double s = std::max(preScale, floorScale);
    Size p{std::max(8, nearest(internal.width * s)), std::max(8, nearest(internal.height * s))};
    return limitPixels(p, std::max(4096.0, pixelBudget));
}

float frameInterval(double now, double& lastTime) {
    float dt = 1.0f / 60.0f;
    if (!(lastTime < 0.0) && lastTime < now)
        dt = static_cast<float>(std::clamp(now - lastTime, 1.0 / 240.0, 1.0 / 15.0));
    lastTime = now;
    return dt;
}

float advanceBars(float phase, float& barCounter, float& lastPhase) {
    // A fall from 0.95 to 0.05 counts a bar; a small step back from 0.50 to 0.45 does not.
    if (phase < lastPhase - 0.5f) barCounter += 1.0f;
    lastPhase = phase;
    return barCounter + phase;
}

double perFrameFactor(double base, float dt) { return std::pow(base, 60.0 * static_cast<double>(dt)); }

float decayPerFrame(float decay, float dt) {
    return static_cast<float>(perFrameFactor(std::clamp(decay, 0.0f, 0.999f), dt));
}

int echoSlot(int i, int n, int w) {
    if (n <= 0) return 0;
    // Slot w - 1 is the newest. With n = 4 and w = 1, i = 0..3 gives 0, 3, 2, 1; adding n keeps
    // the negative remainders in range, and an i past the end repeats the oldest slot.
    return (n + ((w - std::min(i, n - 1) - 1) % n)) % n;
}

}  // namespace fx
