// Merges the overlapping finds of one face (from one tile, or from neighbouring tiles and
// levels) into one: the best-scoring find takes every other whose box overlaps it by more than
// the threshold (intersection over union), and the merged box and keypoints are the
// score-weighted averages of the group. The merged face keeps the best score.
#pragma once

#include "FaceCandidate.h"

#include <vector>

namespace detector {

constexpr float kMergeOverlap = 0.3f;

float intersectionOverUnion(const FaceCandidate& a, const FaceCandidate& b);

// Result in descending score order.
std::vector<FaceCandidate> weightedNms(std::vector<FaceCandidate> faces,
                                       float overlap = kMergeOverlap);

// A fine tile that holds only part of a large face may take that part for a small face of its
// own. Removes every face whose box lies at least `inside` within the box of a face of at
// least twice its area (the larger one is the whole face), and every box without area.
// Keeps the order.
constexpr float kPartOfLargerFace = 0.6f;
std::vector<FaceCandidate> dropPartsOfLargerFaces(std::vector<FaceCandidate> faces,
                                                  float inside = kPartOfLargerFace);

}  // namespace detector
