#include "WeightedNms.h"

#include <algorithm>

namespace detector {

float intersectionOverUnion(const FaceCandidate& a, const FaceCandidate& b) {
    const float iw = std::max(0.0f, std::min(a.x1, b.x1) - std::max(a.x0, b.x0));
    const float ih = std::max(0.0f, std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
    const float inter = iw * ih;
    const float areaA = std::max(0.0f, a.x1 - a.x0) * std::max(0.0f, a.y1 - a.y0);
    const float areaB = std::max(0.0f, b.x1 - b.x0) * std::max(0.0f, b.y1 - b.y0);
    const float uni = areaA + areaB - inter;
    return uni > 0 ? inter / uni : 0.0f;
}

std::vector<FaceCandidate> weightedNms(std::vector<FaceCandidate> faces, float overlap) {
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

}  // namespace detector
