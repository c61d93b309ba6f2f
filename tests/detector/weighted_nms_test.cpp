#include "face/detector/WeightedNms.h"

#include <gtest/gtest.h>

using detector::FaceCandidate;

namespace {

FaceCandidate box(float x0, float y0, float x1, float y1, float score) {
    FaceCandidate f;
    f.score = score;
    f.x0 = x0;
    f.y0 = y0;
    f.x1 = x1;
    f.y1 = y1;
    f.keypoints[0] = {x0, y0};
    return f;
}

TEST(WeightedNms, OverlappingFindsMergeByScore) {
    // IoU of these two is 0.6: one face, box weighted 3:1 towards the better find.
    const auto merged = detector::weightedNms({box(10, 0, 110, 100, 0.3f), box(-10, 0, 90, 100, 0.9f)});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_FLOAT_EQ(merged[0].score, 0.9f);
    EXPECT_FLOAT_EQ(merged[0].x0, -5.0f);
    EXPECT_FLOAT_EQ(merged[0].x1, 95.0f);
    EXPECT_FLOAT_EQ(merged[0].keypoints[0].x, -5.0f);
}

TEST(WeightedNms, SeparateFacesStaySeparateBestFirst) {
    // IoU 0.25 stays below the 0.3 threshold.
    const auto merged = detector::weightedNms({box(0, 0, 100, 100, 0.8f), box(60, 0, 160, 100, 0.95f),
                                               box(500, 500, 520, 520, 0.75f)});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_FLOAT_EQ(merged[0].score, 0.95f);
    EXPECT_FLOAT_EQ(merged[1].x0, 0.0f);
    EXPECT_FLOAT_EQ(merged[2].x0, 500.0f);
}

TEST(WeightedNms, EmptyAndDegenerateBoxes) {
    EXPECT_TRUE(detector::weightedNms({}).empty());
    EXPECT_EQ(detector::weightedNms({box(5, 5, 5, 5, 0.9f), box(5, 5, 5, 5, 0.8f)}).size(), 2u);
}

TEST(DropPartsOfLargerFaces, PartInsideALargeFaceGoesSeparateFacesStay) {
    const auto kept = detector::dropPartsOfLargerFaces({
        box(820, 392, 1104, 676, 0.91f),  // a whole face
        box(786, 402, 952, 568, 0.71f),   // its left half taken for a face: 80 % inside
        box(1090, 600, 1150, 660, 0.8f),  // a small face touching the large one: 23 % inside
        box(10, 10, 10, 50, 0.9f),        // no area
    });
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_FLOAT_EQ(kept[0].x0, 820.0f);
    EXPECT_FLOAT_EQ(kept[1].x0, 1090.0f);
}

TEST(DropPartsOfLargerFaces, SimilarSizedOverlapsAreNotParts) {
    EXPECT_EQ(detector::dropPartsOfLargerFaces({box(0, 0, 100, 100, 0.9f), box(10, 10, 90, 90, 0.8f)}).size(), 2u);
}

}  // namespace
