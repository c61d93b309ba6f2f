/*
 * Matches each new detection list to the tracks, then eases what is drawn towards what was
 * detected. Matching writes only targets, confidence and misses on existing tracks; the step
 * afterwards moves boxes, landmarks and alpha. Misses count published lists while fades count
 * steps, so a slow detector does not make faces vanish sooner.
 */
#include "face/FaceTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace face {

namespace {

Vec4 boxOf(const FaceDetection& d) { return {d.x0, d.y0, d.x1, d.y1}; }
Vec4 eyesOf(const FaceDetection& d) { return {d.eyeA[0], d.eyeA[1], d.eyeB[0], d.eyeB[1]}; }
Vec4 noseMouthOf(const FaceDetection& d) { return {d.nose[0], d.nose[1], d.mouth[0], d.mouth[1]}; }

void approach(Vec4& value, const Vec4& target, float k) {
    for (size_t i = 0; i < 4; ++i) value[i] += (target[i] - value[i]) * k;
}

}  // namespace

float boxOverlap(const Vec4& a, const Vec4& b) {
    const float w = std::max(std::min(a[2], b[2]) - std::max(a[0], b[0]), 0.0f);
    const float h = std::max(std::min(a[3], b[3]) - std::max(a[1], b[1]), 0.0f);
    const float inter = w * h;
    const float uni = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter;
    return uni > 0.0f ? inter / uni : 0.0f;
}

// Greedy in track order: an older track picks its best detection first, and later tracks choose
// from what is left.
void FaceTracker::match(const TrackerSettings& s, const std::vector<FaceDetection>& published) {
    std::vector<FaceDetection> d;
    for (const auto& det : published)
        if (!(det.x1 - det.x0 > s.maxBoxSize)) d.push_back(det);
    if (d.empty()) {
        for (auto& t : tracks_) ++t.misses;
        return;
    }
    // With the default minimum of 0.45, strict mode accepts faces narrower than 4% of the picture
    // from 0.3 upwards.
    const float smallThreshold = std::max(s.minConfidence - 0.25f, 0.3f);
    std::vector<char> eligible(d.size()), taken(d.size(), 0);
    for (size_t j = 0; j < d.size(); ++j) {
        const bool small = s.strictFaces && d[j].x1 - d[j].x0 < 0.04f;
        eligible[j] = d[j].confidence >= (small ? smallThreshold : s.minConfidence);
    }
    for (auto& t : tracks_) {
        int best = -1;
        float bestOverlap = 0.15f;
        for (size_t j = 0; j < d.size(); ++j) {
            if (taken[j] || !eligible[j]) continue;
            // Compared with the last detected box, not the drawn one, which lags behind while
            // smoothing.
            const float o = boxOverlap(t.targetBox, boxOf(d[j]));
            if (o > bestOverlap) {
                best = static_cast<int>(j);
                bestOverlap = o;
            }
        }
        if (best < 0) {
            ++t.misses;
            continue;
        }
        const FaceDetection& m = d[static_cast<size_t>(best)];
        t.targetBox = boxOf(m);
        t.confidence = m.confidence;
        t.targetEyes = eyesOf(m);
        t.targetNoseMouth = noseMouthOf(m);
        t.misses = 0;
        // Keeps a detection from serving a second track or starting a new one below.
        taken[static_cast<size_t>(best)] = 1;
    }
    for (size_t j = 0; j < d.size(); ++j) {
        if (taken[j] || !eligible[j] || tracks_.size() >= static_cast<size_t>(kMaxFaces)) continue;
        FaceTrack t;
        t.id = nextTrackId_;
        nextTrackId_ = nextTrackId_ == std::numeric_limits<int32_t>::max() ? 1 : nextTrackId_ + 1;
        // Drawn and target values start equal, so a new face fades in where it is instead of
        // sliding in from the origin.
        t.box = t.targetBox = boxOf(d[j]);
        t.eyes = t.targetEyes = eyesOf(d[j]);
        t.noseMouth = t.targetNoseMouth = noseMouthOf(d[j]);
        t.confidence = d[j].confidence;
        tracks_.push_back(t);
    }
}

void FaceTracker::step(const TrackerSettings& s, const std::vector<FaceDetection>* published) {
    if (published) match(s, *published);
    // Share of the remaining distance covered per step: 0.65 at smooth 0, 0.302 at 0.6 and 0.07 at
    // 1.
    const float k = 0.65f - 0.58f * s.smooth;
    for (auto& t : tracks_) {
        approach(t.box, t.targetBox, k);
        approach(t.eyes, t.targetEyes, k);
        approach(t.noseMouth, t.targetNoseMouth, k);
        // The fade starts at the fifth list missed in a row. A match before removal resets misses,
        // and the face rises again under the same identity.
        const float goal = t.misses > 4 ? 0.0f : 1.0f;
        t.alpha += (goal - t.alpha) * 0.18f;
        // The approach alone stops a step short of full strength in float; a face at full strength
        // is drawn opaque where its look is.
        if (std::fabs(goal - t.alpha) < 1e-4f) t.alpha = goal;
        // Advances by a fixed sixtieth of a second per step, whatever time really passed.
        t.age += 1.0f / 60.0f;
    }
    // From full strength a lost face falls below 0.02 after 20 steps. New faces are also faint but
    // have no misses, so they stay. Survivors keep their order.
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [](const FaceTrack& t) { return t.misses > 4 && t.alpha < 0.02f; }),
                  tracks_.end());
}

}  // namespace face
