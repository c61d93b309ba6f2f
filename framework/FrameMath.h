// The size and timing rules of the frame pipeline, as pure functions.
#pragma once

#include <cstdint>

namespace fx {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Rounded to the nearest integer, halves away from zero.
int nearest(double x);

// The analysis field: 480 wide, height from the kit's viewport aspect, at least 16 and at most
// four times the width or `maxHeight` (the context's texture and viewport limit): very tall
// viewports still render, with a field of bounded cost stretched over them.
constexpr int kFieldWidth = 480;
constexpr int kMaxFieldHeight = 4 * kFieldWidth;
int fieldHeight(int viewportWidth, int viewportHeight, int maxHeight);

// Render scale by the Render_Scale index (0 Auto, 1 Full, 2 75%, 3 50%) at a host viewport W x H.
double renderScale(int renderScaleIndex, int width, int height);
// Internal size of the main pass: max(16, nearest(side x scale)).
Size internalSize(int width, int height, double scale);

// Echo ring and state pair size: the viewport scaled, at least 8, at most 2,073,600 pixels.
Size cappedSize(int width, int height, double scale);
// Pre-pass size for an internal size, pre scale and pixel budget.
Size preSize(Size internal, double preScale, double pixelBudget);

// The frame interval: 1/60 when no earlier time is known or time did not advance, else the
// difference clamped to 1/240..1/15. Updates `lastTime`.
float frameInterval(double now, double& lastTime);

// Counts bars: one more when the bar phase falls by more than half a bar. Returns the bar clock.
float advanceBars(float phase, float& barCounter, float& lastPhase);

// (base)^(60 dt) in double precision, for per-frame smoothing and decay factors.
double perFrameFactor(double base, float dt);
// The per-frame factor of a decay control (clamped to 0..0.999 first).
float decayPerFrame(float decay, float dt);

// The echo slot shown as echoTex<i> (newest first) for n slots and write index w.
int echoSlot(int i, int n, int writeIndex);

}  // namespace fx
