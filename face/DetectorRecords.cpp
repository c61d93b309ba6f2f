/*
 * Converts pictures into the detector's layout and its records back into FaceDetection values.
 * Pixel coordinates with y growing downwards become fractions of the picture with y growing
 * upwards, matching the bottom-first rows that came in. The plausibility test works on the raw
 * record, before that flip.
 */
#include "face/DetectorRecords.h"

#include "face/detector/FaceDetectCnn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace face {

void rgbaToBgrTopFirst(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    if (!rgba || width <= 0 || height <= 0) {
        out.clear();
        return;
    }
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    out.resize(w * h * 3);
    for (size_t r = 0; r < h; ++r) {
        // Output row 0 reads the last input row: with h = 4, r = 0 takes row 3.
        const uint8_t* in = rgba + (h - 1 - r) * w * 4;
        uint8_t* o = out.data() + r * w * 3;
        for (size_t x = 0; x < w; ++x, in += 4, o += 3) {
            o[0] = in[2];
            o[1] = in[1];
            o[2] = in[0];
        }
    }
}

bool plausibleFace(const int16_t* r) {
    // A box side of zero or less counts as 1, which keeps the ratio below free of a division by
    // zero.
    const float bw = r[3] > 0 ? static_cast<float>(r[3]) : 1.0f;
    const float bh = r[4] > 0 ? static_cast<float>(r[4]) : 1.0f;
    const float ax = r[5], ay = r[6], bx = r[7], by = r[8];
    // The eyes may come in either order, so they are sorted by x before the gap and nose tests.
    const bool aLeft = ax <= bx;
    const float leftX = aLeft ? ax : bx, rightX = aLeft ? bx : ax;
    const float noseX = r[9], noseY = r[10];
    const float eyeY = (ay + by) * 0.5f;
    const float mouthY = (static_cast<float>(r[12]) + r[14]) * 0.5f;
    const float ratio = bh / bw;
    const float eyeGap = rightX - leftX;
    if (ratio < 0.7f || ratio > 2.1f) return false;
    // For a box 100 wide, the eyes must be 18 to 82 apart.
    if (eyeGap < 0.18f * bw || eyeGap > 0.82f * bw) return false;
    // In the record y grows downwards, so an upright face has eyes, nose and mouth at increasing
    // y.
    if (!(noseY > eyeY)) return false;
    if (!(mouthY > noseY)) return false;
    if (mouthY - eyeY < 0.16f * bh) return false;
    if (noseX < leftX - 0.18f * bw || noseX > rightX + 0.18f * bw) return false;
    if (std::fabs(ay - by) > 0.45f * bh) return false;
    return true;
}

std::vector<FaceDetection> detectionsFromResult(const int* result, int width, int height, bool strict) {
    std::vector<FaceDetection> list;
    if (!result || *result <= 0 || width <= 0 || height <= 0) return list;
    // The reported count is capped by both limits, so the loop reads no record past either.
    const int count = std::min({*result, static_cast<int>(FACEDETECT_MAX_FACES), kMaxDetections});
    const auto* records = reinterpret_cast<const int16_t*>(result + 1);
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    auto point = [&](float px, float py) { return Vec2{px / W, 1.0f - py / H}; };
    for (int i = 0; i < count; ++i) {
        const int16_t* r = records + i * FACEDETECT_RECORD_SHORTS;
        if (strict && !plausibleFace(r)) continue;
        FaceDetection d;
        d.x0 = r[1] / W;
        // The box's bottom edge gives the lower y: with H = 200, top 50 and height 100, y0 is 0.25
        // and y1 is 0.75.
        d.y0 = 1.0f - (static_cast<float>(r[2]) + r[4]) / H;
        d.x1 = (static_cast<float>(r[1]) + r[3]) / W;
        d.y1 = 1.0f - r[2] / H;
        d.confidence = r[0] / 100.0f;
        d.eyeA = point(r[5], r[6]);
        d.eyeB = point(r[7], r[8]);
        d.nose = point(r[9], r[10]);
        d.mouth = point((static_cast<float>(r[11]) + r[13]) * 0.5f, (static_cast<float>(r[12]) + r[14]) * 0.5f);
        list.push_back(d);
    }
    return list;
}

}  // namespace face
