/*
 * Turns detected faces into fixed-size 16-bit records behind a 32-bit count. Each face first has
 * its keypoints converted to five landmarks, then its values are rounded into a local record that
 * is copied to its place in the buffer. The count is written last, and faces beyond the maximum
 * are left out from the end of the list.
 */
#include "ResultRecords.h"

#include "FaceDetectCnn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace detector {
namespace {

constexpr float kMouthTowardsEyes = 0.07f;  // eye distances
constexpr float kMouthHalfWidth = 0.45f;    // eye vectors

// Rounds to the nearest integer and saturates: 40000 becomes 32767 instead of wrapping to a
// negative number.
int16_t toShort(float v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

// Example: eyes at (100, 100) and (200, 100), mouth centre at (150, 180). The eye vector is (100,
// 0) and the distance 100, so the centre rises by 7 to y = 173 and the corners land at (105, 173)
// and (195, 173).
void landmarksFromKeypoints(const FaceCandidate& face, Point out[5]) {
    const Point a = face.keypoints[RightEye], b = face.keypoints[LeftEye];
    const Point mouth = face.keypoints[MouthCentre];
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float distance = std::sqrt(vx * vx + vy * vy);
    Point centre = mouth;
    // Coinciding eyes give no direction to divide by; the centre then stays put and both corners
    // fall on it.
    if (distance > 0) {
        // Unit normal of the eye line, turned to point from the mouth towards the eyes.
        float nx = -vy / distance, ny = vx / distance;
        // The projection of the mouth-to-eyes vector on the normal. Its sign picks the side, so
        // the shift also goes the right way for a head that is upside down.
        const float towardsEyes = ((a.x + b.x) / 2 - mouth.x) * nx + ((a.y + b.y) / 2 - mouth.y) * ny;
        if (towardsEyes < 0) nx = -nx, ny = -ny;
        centre.x += kMouthTowardsEyes * distance * nx;
        centre.y += kMouthTowardsEyes * distance * ny;
    }
    out[0] = a;
    out[1] = b;
    out[2] = face.keypoints[NoseTip];
    out[3] = {centre.x - kMouthHalfWidth * vx, centre.y - kMouthHalfWidth * vy};
    out[4] = {centre.x + kMouthHalfWidth * vx, centre.y + kMouthHalfWidth * vy};
}

int* writeResultRecords(const std::vector<FaceCandidate>& faces, unsigned char* resultBuffer) {
    const int count = static_cast<int>(std::min<size_t>(faces.size(), FACEDETECT_MAX_FACES));
    static_assert(sizeof(int32_t) + FACEDETECT_MAX_FACES * FACEDETECT_RECORD_SHORTS * sizeof(int16_t) <=
                      FACEDETECT_RESULT_BUFFER_BYTES,
                  "the records must fit the caller's buffer");
    for (int i = 0; i < count; ++i) {
        const FaceCandidate& f = faces[i];
        Point marks[5];
        landmarksFromKeypoints(f, marks);
        // Zeroing matters for the last value: the landmarks end at index 14, so index 15 stays 0.
        int16_t record[FACEDETECT_RECORD_SHORTS] = {};
        record[0] = toShort(f.score * 100);
        record[1] = toShort(f.x0);
        record[2] = toShort(f.y0);
        record[3] = toShort(f.x1 - f.x0);
        record[4] = toShort(f.y1 - f.y0);
        for (int k = 0; k < 5; ++k) {
            record[5 + 2 * k] = toShort(marks[k].x);
            record[6 + 2 * k] = toShort(marks[k].y);
        }
        // Record i starts at byte 4 + 32 * i, so the third face begins at byte 68.
        std::memcpy(resultBuffer + sizeof(int32_t) + i * sizeof(record), record, sizeof(record));
    }
    const int32_t count32 = count;
    std::memcpy(resultBuffer, &count32, sizeof(count32));
    return reinterpret_cast<int*>(resultBuffer);
}

}  // namespace detector
