// The `Detection` options: each one's label and the most pixels the readback hands the detector,
// and how a picture is scaled to such a budget. Plain C++, also read by the face-detect tool and
// the benchmarks, so that they see what the plugin sees.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace face {

struct DetectionBudget {
    const char* name;
    long pixels;
};

// In the order of the Detection list.
inline constexpr DetectionBudget kDetectionBudgets[] = {
    {"Normal (320)", 76800},     {"Crowd (640)", 230400}, {"Far Crowd (960)", 518400},
    {"Max (1280)", 921600},      {"Full (1920)", 2073600},
};
// The Detection control's default: Crowd (640).
constexpr int kDefaultDetection = 1;

inline std::vector<std::string> detectionBudgetNames() {
    std::vector<std::string> names;
    for (const DetectionBudget& budget : kDetectionBudgets) names.emplace_back(budget.name);
    return names;
}

struct ReadbackSize {
    int width, height;
};

// Scales (width, height) down to at most `pixels` pixels, never up; the width becomes a multiple
// of 4 and both sides at least 64.
inline ReadbackSize readbackSize(int width, int height, long pixels) {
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

}  // namespace face
