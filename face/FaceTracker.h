// Turns the published detection lists into an ordered list of tracked faces with identities that
// are never reused, smoothed positions and fades. Plain C++ on the render thread.
#pragma once

#include "face/FaceTypes.h"

#include <cstdint>
#include <vector>

namespace face {

struct TrackerSettings {
    bool strictFaces = true;
    float minConfidence = 0.45f;
    float maxBoxSize = 0.6f;
    float smooth = 0.6f;
};

// Intersection over union of two boxes (x0, y0, x1, y1); 0 when the union is empty.
float boxOverlap(const Vec4& a, const Vec4& b);

// Where a track's face is expected in the next published list: its last matched box moved on by
// its velocity for every list since that match (five at most).
Vec4 predictedBox(const FaceTrack& track);

class FaceTracker {
public:
    // `firstId`: the identity of the first track (1; tests start elsewhere).
    explicit FaceTracker(int32_t firstId = 1) : nextTrackId_(firstId) {}

    // One rendered frame. `published` is the list published since the last step, or null when
    // none was: only a new list is matched; smoothing, fades, ageing and removal run every step.
    void step(const TrackerSettings& settings, const std::vector<FaceDetection>* published);

    const std::vector<FaceTrack>& tracks() const { return tracks_; }
    std::vector<FaceTrack>& tracks() { return tracks_; }
    int32_t nextTrackId() const { return nextTrackId_; }

private:
    void match(const TrackerSettings& settings, const std::vector<FaceDetection>& published);

    std::vector<FaceTrack> tracks_;
    // After the largest 32-bit identity the count starts again at 1 (never undefined overflow).
    int32_t nextTrackId_;
};

}  // namespace face
