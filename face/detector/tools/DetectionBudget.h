// The picture sizes the plugin's readback hands to the detector for each `Detection` option,
// for the command-line tool and the benchmark to see what the plugin sees.
#pragma once

#include <algorithm>
#include <cmath>

namespace detector_tools {

struct DetectionBudget {
    const char* name;
    long pixels;
};

inline constexpr DetectionBudget kDetectionBudgets[] = {
    {"Normal (320)", 76800},     {"Crowd (640)", 230400}, {"Far Crowd (960)", 518400},
    {"Max (1280)", 921600},      {"Full (1920)", 2073600},
};

struct Size {
    int width, height;
};

// Scales (width, height) down to at most `pixels` pixels, never up; the width becomes a multiple
// of 4 and both sides at least 64.
inline Size readbackSize(int width, int height, long pixels) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double s = std::sqrt(static_cast<double>(pixels) / (static_cast<double>(width) * height));
    if (s < 1) {
        width = static_cast<int>(width * s);
        height = static_cast<int>(height * s);
    }
    width = std::max(width, 64) / 4 * 4;
    height = std::max(height, 64);
    return {width, height};
}

}  // namespace detector_tools
