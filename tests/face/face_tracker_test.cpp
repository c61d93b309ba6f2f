// The tracker on chosen detection lists: matching, eligibility, fades, removal and identities.
#include "face/FaceTracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using face::FaceDetection;
using face::FaceTracker;
using face::TrackerSettings;

FaceDetection det(float x0, float y0, float x1, float y1, float confidence = 0.9f) {
    FaceDetection d;
    d.x0 = x0;
    d.y0 = y0;
    d.x1 = x1;
    d.y1 = y1;
    d.confidence = confidence;
    d.eyeA = {x0 + 0.3f * (x1 - x0), y0 + 0.6f * (y1 - y0)};
    d.eyeB = {x0 + 0.7f * (x1 - x0), y0 + 0.6f * (y1 - y0)};
    d.nose = {(x0 + x1) / 2, (y0 + y1) / 2};
    d.mouth = {(x0 + x1) / 2, y0 + 0.2f * (y1 - y0)};
    return d;
}

const std::vector<FaceDetection> kNone;

TEST(FaceTracker, EmptyListsCountMissesAndFadeTheTrackOutThenRemoveIt) {
    FaceTracker tracker;
    const TrackerSettings s;
    const std::vector<FaceDetection> one{det(0.4f, 0.4f, 0.5f, 0.55f)};
    tracker.step(s, &one);
    ASSERT_EQ(tracker.tracks().size(), 1u);
    EXPECT_NEAR(tracker.tracks()[0].alpha, 0.18f, 1e-6f);
    for (int i = 0; i < 40; ++i) tracker.step(s, nullptr);  // no new lists: only smoothing and fades
    EXPECT_EQ(tracker.tracks()[0].misses, 0);
    EXPECT_GT(tracker.tracks()[0].alpha, 0.99f);
    EXPECT_NEAR(tracker.tracks()[0].age, 41.0f / 60.0f, 1e-4f);
    // The fade-in ends at full strength, not a float step short of it.
    for (int i = 0; i < 20; ++i) tracker.step(s, nullptr);
    EXPECT_EQ(tracker.tracks()[0].alpha, 1.0f);

    for (int i = 1; i <= 4; ++i) {  // four empty lists: still fading in
        tracker.step(s, &kNone);
        EXPECT_EQ(tracker.tracks()[0].misses, i);
    }
    const float before = tracker.tracks()[0].alpha;
    EXPECT_GT(before, 0.99f);
    tracker.step(s, &kNone);  // the fifth starts the fade-out
    ASSERT_EQ(tracker.tracks().size(), 1u);
    EXPECT_NEAR(tracker.tracks()[0].alpha, before * 0.82f, 1e-5f);

    // alpha x 0.82^n falls below 0.02 after 20 fading frames in all (0.82^20 = 0.019).
    int frames = 1;
    while (!tracker.tracks().empty() && frames < 100) {
        tracker.step(s, nullptr);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_TRUE(tracker.tracks().empty());
}

TEST(FaceTracker, AMatchNeedsAnOverlapAboveFifteenPercent) {
    // Target box 0..1 x 0..1 (area 1). A detection 0..w x 0..1 inside it overlaps w: exactly
    // 0.15 does not match, just above does.
    struct Case {
        float width;
        bool matches;
    } cases[] = {{0.15f, false}, {0.1501f, true}, {0.5f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        FaceTracker tracker;
        TrackerSettings s;
        s.maxBoxSize = 1.0f;
        const std::vector<FaceDetection> first{det(0.0f, 0.0f, 1.0f, 1.0f)};
        tracker.step(s, &first);
        EXPECT_FLOAT_EQ(face::boxOverlap(tracker.tracks()[0].targetBox, {0, 0, c.width, 1}), c.width);
        const std::vector<FaceDetection> next{det(0.0f, 0.0f, c.width, 1.0f)};
        tracker.step(s, &next);
        ASSERT_GE(tracker.tracks().size(), 1u);
        EXPECT_EQ(tracker.tracks()[0].misses, c.matches ? 0 : 1) << c.width;
        // An unmatched detection becomes a new track (a zero-wide one too: it is eligible).
        EXPECT_EQ(tracker.tracks().size(), c.matches ? 1u : 2u) << c.width;
    }
}

TEST(FaceTracker, TwoTracksOverlappingOneDetectionTheEarlierTakesIt) {
    FaceTracker tracker;
    const TrackerSettings s;
    const std::vector<FaceDetection> two{det(0.1f, 0.1f, 0.3f, 0.3f), det(0.6f, 0.1f, 0.8f, 0.3f)};
    tracker.step(s, &two);
    ASSERT_EQ(tracker.tracks().size(), 2u);
    // Move both targets onto the same place, then publish one detection there.
    for (auto& t : tracker.tracks()) t.targetBox = {0.4f, 0.1f, 0.6f, 0.3f};
    const std::vector<FaceDetection> one{det(0.41f, 0.1f, 0.61f, 0.3f, 0.77f)};
    tracker.step(s, &one);
    ASSERT_EQ(tracker.tracks().size(), 2u);
    EXPECT_EQ(tracker.tracks()[0].misses, 0);
    EXPECT_FLOAT_EQ(tracker.tracks()[0].confidence, 0.77f);
    EXPECT_EQ(tracker.tracks()[1].misses, 1);
}

TEST(FaceTracker, EligibilityByBoxSizeAndConfidence) {
    struct Case {
        const char* what;
        float width;
        float confidence;
        bool strict;
        float maxBox;
        bool tracked;
    } cases[] = {
        {"wider than Max_Box_Size", 0.5f, 0.99f, true, 0.4f, false},
        {"exactly Max_Box_Size", 0.4f, 0.99f, true, 0.4f, true},
        {"small face, strict, needs only 0.3", 0.03f, 0.31f, true, 0.6f, true},
        {"small face, strict, below 0.3", 0.03f, 0.29f, true, 0.6f, false},
        {"small face, not strict, needs 0.45", 0.03f, 0.31f, false, 0.6f, false},
        {"small face, not strict, at 0.45", 0.03f, 0.45f, false, 0.6f, true},
        {"normal face below 0.45", 0.1f, 0.44f, true, 0.6f, false},
        {"normal face at 0.45", 0.1f, 0.45f, true, 0.6f, true},
    };
    for (const auto& c : cases) {
        FaceTracker tracker;
        TrackerSettings s;
        s.strictFaces = c.strict;
        s.minConfidence = 0.45f;
        s.maxBoxSize = c.maxBox;
        const std::vector<FaceDetection> list{det(0.0f, 0.2f, c.width, 0.3f, c.confidence)};
        tracker.step(s, &list);
        EXPECT_EQ(tracker.tracks().size(), c.tracked ? 1u : 0u) << c.what;
    }
    // A wide detection does not match an existing track either: the track counts a miss.
    FaceTracker tracker;
    TrackerSettings s;
    const std::vector<FaceDetection> small{det(0.2f, 0.2f, 0.5f, 0.5f)};
    tracker.step(s, &small);
    s.maxBoxSize = 0.2f;
    tracker.step(s, &small);
    EXPECT_EQ(tracker.tracks()[0].misses, 1);
}

TEST(FaceTracker, TheTwentyFifthFaceWaitsForAFreeSlotAndIdentitiesAreNeverReused) {
    FaceTracker tracker;
    const TrackerSettings s;
    std::vector<FaceDetection> many;
    for (int i = 0; i < 25; ++i) many.push_back(det(i * 0.04f, 0.1f, i * 0.04f + 0.03f, 0.14f));
    tracker.step(s, &many);
    ASSERT_EQ(tracker.tracks().size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(tracker.tracks()[static_cast<size_t>(i)].id, i + 1);

    // The first face leaves: its track fades out and goes; then the 25th face gets a slot.
    std::vector<FaceDetection> withoutFirst(many.begin() + 1, many.end() - 1);
    for (int i = 0; i < 5; ++i) tracker.step(s, &withoutFirst);
    while (tracker.tracks().size() == 24u && tracker.tracks()[0].id == 1) tracker.step(s, nullptr);
    ASSERT_EQ(tracker.tracks().size(), 23u);
    EXPECT_EQ(tracker.tracks()[0].id, 2);  // slots move down
    const std::vector<FaceDetection> lastTwentyFour(many.begin() + 1, many.end());
    tracker.step(s, &lastTwentyFour);
    ASSERT_EQ(tracker.tracks().size(), 24u);
    EXPECT_EQ(tracker.tracks()[23].id, 25);  // the 25th face, with a new identity
    EXPECT_EQ(tracker.tracks()[23].targetBox[0], many[24].x0);
    EXPECT_EQ(tracker.nextTrackId(), 26);
}

TEST(FaceTracker, IdentitiesPastTheLargest32BitOneStartAgainAtOne) {
    // Without the wrap the next identity would overflow a signed integer (undefined behaviour,
    // reported by the sanitizer build).
    const int32_t largest = std::numeric_limits<int32_t>::max();
    FaceTracker tracker(largest - 1);
    const TrackerSettings s;
    std::vector<FaceDetection> three;
    for (int i = 0; i < 3; ++i) three.push_back(det(i * 0.3f, 0.1f, i * 0.3f + 0.1f, 0.25f));
    tracker.step(s, &three);
    ASSERT_EQ(tracker.tracks().size(), 3u);
    EXPECT_EQ(tracker.tracks()[0].id, largest - 1);
    EXPECT_EQ(tracker.tracks()[1].id, largest);
    EXPECT_EQ(tracker.tracks()[2].id, 1);
    EXPECT_EQ(tracker.nextTrackId(), 2);
}

TEST(FaceTracker, SmoothingFollowsTheTargetAtTheSmoothRate) {
    struct Case {
        float smooth, k;
    } cases[] = {{0.0f, 0.65f}, {1.0f, 0.07f}, {0.6f, 0.302f}};
    for (const auto& c : cases) {
        FaceTracker tracker;
        TrackerSettings s;
        s.smooth = c.smooth;
        const std::vector<FaceDetection> a{det(0.2f, 0.2f, 0.4f, 0.4f)};
        tracker.step(s, &a);
        const std::vector<FaceDetection> b{det(0.25f, 0.2f, 0.45f, 0.4f)};
        tracker.step(s, &b);
        const auto& t = tracker.tracks()[0];
        EXPECT_NEAR(t.box[0], 0.2f + 0.05f * c.k, 1e-5f) << c.smooth;
        EXPECT_NEAR(t.eyes[0], a[0].eyeA[0] + (b[0].eyeA[0] - a[0].eyeA[0]) * c.k, 1e-5f) << c.smooth;
        EXPECT_EQ(t.targetBox[2], 0.45f);
    }
}

TEST(FaceTracker, ATrackMatchedAgainWhileFadingComesBack) {
    FaceTracker tracker;
    const TrackerSettings s;
    const std::vector<FaceDetection> one{det(0.4f, 0.4f, 0.5f, 0.55f)};
    for (int i = 0; i < 20; ++i) tracker.step(s, &one);
    for (int i = 0; i < 6; ++i) tracker.step(s, &kNone);
    const float fading = tracker.tracks()[0].alpha;
    tracker.step(s, &one);
    EXPECT_EQ(tracker.tracks()[0].misses, 0);
    EXPECT_GT(tracker.tracks()[0].alpha, fading);
    EXPECT_EQ(tracker.tracks()[0].id, 1);
}

}  // namespace
