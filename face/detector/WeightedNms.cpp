/*
 * Reduces a list of candidate faces in two independent steps. The first sorts by score and lets
 * each unclaimed face gather the later ones that overlap it, averaging each group into one face.
 * The second compares boxes by area and containment, which catches a small box inside a big one
 * whose intersection over union is too low for the first step to merge.
 */
#include "WeightedNms.h"

#include <algorithm>

namespace detector {

namespace {

// Each side is cut off at 0 so that a box inverted on both axes doesn't get a positive area.
float area(const FaceCandidate& f) { return std::max(0.0f, f.x1 - f.x0) * std::max(0.0f, f.y1 - f.y0); }

float intersection(const FaceCandidate& a, const FaceCandidate& b) {
    const float iw = std::max(0.0f, std::min(a.x1, b.x1) - std::max(a.x0, b.x0));
    const float ih = std::max(0.0f, std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
    return iw * ih;
}

}  // namespace

float intersectionOverUnion(const FaceCandidate& a, const FaceCandidate& b) {
    const float inter = intersection(a, b);
    const float uni = area(a) + area(b) - inter;
    // Two boxes without area have an empty union; they count as not overlapping.
    return uni > 0 ? inter / uni : 0.0f;
}

std::vector<FaceCandidate> weightedNms(std::vector<FaceCandidate> faces, float overlap) {
    // Stable, so faces of equal score keep their input order and the result is repeatable.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceCandidate& a, const FaceCandidate& b) { return a.score > b.score; });
    std::vector<FaceCandidate> merged;
    std::vector<bool> taken(faces.size(), false);
    for (size_t i = 0; i < faces.size(); ++i) {
        if (taken[i]) continue;
        const FaceCandidate& best = faces[i];
        FaceCandidate sum{};
        float weight = 0;
        for (size_t j = i; j < faces.size(); ++j) {
            // Overlap is measured against the group's best face, not its growing average, so a
            // group can't creep along a chain of neighbours. The best face joins its own group
            // untested, since a box without area would fail even against itself.
            if (taken[j] || (j != i && intersectionOverUnion(best, faces[j]) <= overlap)) continue;
            taken[j] = true;
            const FaceCandidate& f = faces[j];
            const float w = f.score;
            weight += w;
            sum.x0 += w * f.x0;
            sum.y0 += w * f.y0;
            sum.x1 += w * f.x1;
            sum.y1 += w * f.y1;
            for (int k = 0; k < KeypointCount; ++k) {
                sum.keypoints[k].x += w * f.keypoints[k].x;
                sum.keypoints[k].y += w * f.keypoints[k].y;
            }
        }
        FaceCandidate m = best;
        // Scores 0.9 and 0.6 with left edges 100 and 110 give (90 + 66) / 1.5 = 104. When the
        // weights sum to 0, the best face's own box and keypoints remain.
        if (weight > 0) {
            m.x0 = sum.x0 / weight;
            m.y0 = sum.y0 / weight;
            m.x1 = sum.x1 / weight;
            m.y1 = sum.y1 / weight;
            for (int k = 0; k < KeypointCount; ++k)
                m.keypoints[k] = {sum.keypoints[k].x / weight, sum.keypoints[k].y / weight};
        }
        merged.push_back(m);
    }
    return merged;
}

std::vector<FaceCandidate> dropPartsOfLargerFaces(std::vector<FaceCandidate> faces, float inside) {
    std::vector<FaceCandidate> kept;
    for (const FaceCandidate& f : faces) {
        const float own = area(f);
        if (!(own > 0)) continue;  // no face at all
        // Searches the full input, not the kept faces, so the outcome doesn't depend on order and
        // a larger face that is itself dropped still removes its parts. A face can't match itself,
        // because its area is never twice its own.
        const bool part = std::any_of(faces.begin(), faces.end(), [&](const FaceCandidate& larger) {
            return area(larger) >= 2 * own && intersection(f, larger) >= inside * own;
        });
        if (!part) kept.push_back(f);
    }
    return kept;
}

}  // namespace detector
