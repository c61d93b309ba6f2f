// One detected face as the worker publishes it, and one tracked face as the tracker keeps it.
// Coordinates are normalised over the picture: x 0 at the left to 1 at the right, y 0 at the
// bottom to 1 at the top (the orientation of the input texture).
#pragma once

#include <array>
#include <cstdint>

namespace face {

constexpr int kMaxFaces = 24;       // face slots of the looks shader (MAXF)
constexpr int kMaxDetections = 64;  // records taken from one detector result

using Vec2 = std::array<float, 2>;
using Vec4 = std::array<float, 4>;

struct FaceDetection {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float confidence = 0;
    Vec2 eyeA{}, eyeB{}, nose{}, mouth{};
};

struct FaceTrack {
    Vec4 box{};
    Vec4 targetBox{};
    float alpha = 0;
    float confidence = 0;
    float age = 0;
    int32_t id = 0;
    int32_t misses = 0;
    Vec4 eyes{};
    Vec4 targetEyes{};
    Vec4 noseMouth{};
    Vec4 targetNoseMouth{};
    int32_t labelX = -1, labelY = -1, labelScore = -1;
    double labelTime = -1.0;
    // How far the box's centre moved per published list between its last two matched detections
    // (zero for a new track): where the face is expected in the next list.
    Vec2 velocity{};
};

}  // namespace face
