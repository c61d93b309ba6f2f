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

// A track's face is expected on its way for at most this many lists: after five lists without a
// match its face starts to fade out, and a guess further ahead would only catch other faces.
constexpr int kMostListsAhead = 5;

// The second round's reach: a detection whose centre lies this many box widths (heights, up and
// down) from the way the track was going is still taken for it, a little more for every list it
// has missed (up to the same five); and only one within this ratio of the track's width either way.
constexpr float kPathGate = 1.75f;
constexpr float kPathGatePerMiss = 0.5f;
constexpr float kWidthRatio = 1.5f;
// Two faces moved alike when their moves per list differ by at most this much of a box.
constexpr float kAlike = 0.5f;

int listsAhead(const FaceTrack& t) { return std::min(t.misses + 1, kMostListsAhead); }

Vec2 centreOf(const Vec4& b) { return {(b[0] + b[2]) * 0.5f, (b[1] + b[3]) * 0.5f}; }

// Distance of `p` from the segment a..b, in units of the box's width across and height up and
// down, so that the gate is the same for a face in a wide frame and in a tall one.
float distanceFromPath(const Vec2& p, const Vec2& a, const Vec2& b, float w, float h) {
    const float ax = a[0] / w, ay = a[1] / h, bx = b[0] / w, by = b[1] / h;
    const float px = p[0] / w, py = p[1] / h;
    const float ux = bx - ax, uy = by - ay;
    const float len2 = ux * ux + uy * uy;
    const float s = len2 > 0.0f ? std::clamp(((px - ax) * ux + (py - ay) * uy) / len2, 0.0f, 1.0f) : 0.0f;
    const float dx = px - (ax + ux * s), dy = py - (ay + uy * s);
    return std::sqrt(dx * dx + dy * dy);
}

// How far the track's centre would have moved per list to reach the detection.
Vec2 movePerList(const FaceTrack& t, const FaceDetection& det) {
    const Vec2 from = centreOf(t.targetBox), to = centreOf(boxOf(det));
    const float lists = static_cast<float>(t.misses + 1);
    return {(to[0] - from[0]) / lists, (to[1] - from[1]) / lists};
}

constexpr float kOutOfReach = std::numeric_limits<float>::infinity();

// How far a detection lies from the way a track was going, in the track's box widths; out of reach
// beyond the gate or when its size is too far from the track's.
float pathDistance(const FaceTrack& t, const FaceDetection& det) {
    const float w = t.targetBox[2] - t.targetBox[0], h = t.targetBox[3] - t.targetBox[1];
    const float dw = det.x1 - det.x0;
    if (!(w > 0.0f && h > 0.0f) || !(dw * kWidthRatio >= w && dw <= w * kWidthRatio)) return kOutOfReach;
    const float gate = kPathGate + kPathGatePerMiss * static_cast<float>(listsAhead(t) - 1);
    const float distance =
        distanceFromPath(centreOf(boxOf(det)), centreOf(t.targetBox), centreOf(predictedBox(t)), w, h);
    return distance <= gate ? distance : kOutOfReach;
}

// Whether track `a` moving to `da` and track `b` moving to `db` would have moved alike: per list,
// within half of a's box across and up and down.
bool movedAlike(const FaceTrack& a, const FaceDetection& da, const FaceTrack& b, const FaceDetection& db) {
    const Vec2 moveA = movePerList(a, da), moveB = movePerList(b, db);
    const float w = a.targetBox[2] - a.targetBox[0], h = a.targetBox[3] - a.targetBox[1];
    const float dx = (moveA[0] - moveB[0]) / w, dy = (moveA[1] - moveB[1]) / h;
    return dx * dx + dy * dy <= kAlike * kAlike;
}

}  // namespace

float boxOverlap(const Vec4& a, const Vec4& b) {
    const float w = std::max(std::min(a[2], b[2]) - std::max(a[0], b[0]), 0.0f);
    const float h = std::max(std::min(a[3], b[3]) - std::max(a[1], b[1]), 0.0f);
    const float inter = w * h;
    const float uni = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter;
    return uni > 0.0f ? inter / uni : 0.0f;
}

Vec4 predictedBox(const FaceTrack& t) {
    const float lists = static_cast<float>(listsAhead(t));
    const float dx = t.velocity[0] * lists, dy = t.velocity[1] * lists;
    return {t.targetBox[0] + dx, t.targetBox[1] + dy, t.targetBox[2] + dx, t.targetBox[3] + dy};
}

void FaceTracker::match(const TrackerSettings& s, const std::vector<FaceDetection>& published) {
    std::vector<FaceDetection> d;
    for (const auto& det : published)
        if (!(det.x1 - det.x0 > s.maxBoxSize)) d.push_back(det);
    if (d.empty()) {
        for (auto& t : tracks_) ++t.misses;
        return;
    }
    const float smallThreshold = std::max(s.minConfidence - 0.25f, 0.3f);
    std::vector<char> eligible(d.size()), taken(d.size(), 0);
    for (size_t j = 0; j < d.size(); ++j) {
        const bool small = s.strictFaces && d[j].x1 - d[j].x0 < 0.04f;
        eligible[j] = d[j].confidence >= (small ? smallThreshold : s.minConfidence);
    }
    // Which detection each track takes (-1: none yet). Every round reads the tracks as they were
    // before this list; the tracks take their detections at the end.
    constexpr int kNone = -1;
    std::vector<int> pick(tracks_.size(), kNone);
    const auto isFree = [&](size_t j) { return eligible[j] && !taken[j]; };
    const auto choose = [&](size_t i, int j) {
        pick[i] = j;
        if (j != kNone) taken[static_cast<size_t>(j)] = 1;
    };

    // First round, in track order: the detection overlapping best where the track is expected,
    // above 0.15.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const Vec4 expected = predictedBox(tracks_[i]);
        int best = kNone;
        float bestOverlap = 0.15f;
        for (size_t j = 0; j < d.size(); ++j) {
            if (!isFree(j)) continue;
            const float o = boxOverlap(expected, boxOf(d[j]));
            if (o > bestOverlap) {
                best = static_cast<int>(j);
                bestOverlap = o;
            }
        }
        choose(i, best);
    }

    // Second round, in track order, for the tracks still without one: the nearest free detection
    // of about the track's size along the way from its last place to where it was expected (a face
    // that moved further than its box, stopped or turned back).
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (pick[i] != kNone) continue;
        int best = kNone;
        float bestDistance = 0.0f;
        for (size_t j = 0; j < d.size(); ++j) {
            const float distance = isFree(j) ? pathDistance(tracks_[i], d[j]) : kOutOfReach;
            if (distance < kOutOfReach && (best == kNone || distance < bestDistance)) {
                best = static_cast<int>(j);
                bestDistance = distance;
            }
        }
        choose(i, best);
    }

    // Last round, for a track still without one: a track that took a detection along this one's
    // way gives it up when a free detection lies along its own way and the two faces would then
    // have moved alike (within half a box a list). Two faces side by side that start to move
    // together are found so, where the one behind would otherwise take its neighbour's new place
    // and both lose their identities; a face missed beside a still one leaves that one its own.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (pick[i] != kNone) continue;
        size_t giver = 0;
        int given = kNone, freed = kNone;
        float bestSum = 0.0f;
        for (size_t k = 0; k < tracks_.size(); ++k) {
            if (pick[k] == kNone) continue;
            const FaceDetection& wanted = d[static_cast<size_t>(pick[k])];
            const float toThis = pathDistance(tracks_[i], wanted);
            if (!(toThis < kOutOfReach)) continue;
            for (size_t j = 0; j < d.size(); ++j) {
                const float toGiver = isFree(j) ? pathDistance(tracks_[k], d[j]) : kOutOfReach;
                if (!(toGiver < kOutOfReach) || !movedAlike(tracks_[i], wanted, tracks_[k], d[j])) continue;
                if (given == kNone || toThis + toGiver < bestSum) {
                    giver = k;
                    given = pick[k];
                    freed = static_cast<int>(j);
                    bestSum = toThis + toGiver;
                }
            }
        }
        if (given == kNone) continue;
        pick[i] = given;
        choose(giver, freed);
    }

    for (size_t i = 0; i < tracks_.size(); ++i) {
        FaceTrack& t = tracks_[i];
        if (pick[i] == kNone) {
            ++t.misses;
            continue;
        }
        const FaceDetection& m = d[static_cast<size_t>(pick[i])];
        t.velocity = movePerList(t, m);
        t.targetBox = boxOf(m);
        t.confidence = m.confidence;
        t.targetEyes = eyesOf(m);
        t.targetNoseMouth = noseMouthOf(m);
        t.misses = 0;
    }

    for (size_t j = 0; j < d.size(); ++j) {
        if (taken[j] || !eligible[j] || tracks_.size() >= static_cast<size_t>(kMaxFaces)) continue;
        FaceTrack t;
        t.id = nextTrackId_;
        nextTrackId_ = nextTrackId_ == std::numeric_limits<int32_t>::max() ? 1 : nextTrackId_ + 1;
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
