// The tracker on chosen detection lists: matching, eligibility, fades, removal and identities.
#include "face/FaceTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// ---- Matching faces in motion ---------------------------------------------------------------

// A face 45 x 45 pixels of a 640 x 360 picture, by its centre.
constexpr float kFaceW = 45.0f / 640.0f, kFaceH = 45.0f / 360.0f;
FaceDetection faceAt(float cx, float cy, float scale = 1.0f) {
    const float w = kFaceW * scale, h = kFaceH * scale;
    return det(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
}

// Back and forth between two places, `speed` a step, starting at `from` towards `to`.
float sweep(float from, float to, float speed, int step) {
    const float span = to - from, travelled = std::fmod(speed * static_cast<float>(step), 2 * span);
    return from + (travelled <= span ? travelled : 2 * span - travelled);
}

// Identities seen at every step of a run: lists published every `every` frames, frames between
// without a list, as the worker publishes them while it detects.
struct ListRun {
    FaceTracker tracker;
    TrackerSettings settings;
    int every = 1;
    void list(const std::vector<FaceDetection>& faces) {
        tracker.step(settings, &faces);
        for (int i = 1; i < every; ++i) tracker.step(settings, nullptr);
    }
    std::vector<int32_t> ids() const {
        std::vector<int32_t> out;
        for (const auto& t : tracker.tracks()) out.push_back(t.id);
        return out;
    }
};

TEST(FaceTrackerMotion, OneFaceSweepingBackAndForthKeepsOneIdentity) {
    // Speeds in face widths per published list; lists every 1, 3 and 8 frames (a face matched by
    // its place alone loses its track from two thirds of a width a list on).
    for (const float widthsPerList : {0.25f, 0.5f, 1.0f, 1.5f})
        for (const int every : {1, 3, 8}) {
            ListRun run;
            run.every = every;
            for (int list = 0; list < 60; ++list) {
                const float x = sweep(0.1f, 0.9f, widthsPerList * kFaceW, list);
                run.list({faceAt(x, 0.5f + 0.1f * std::sin(list * 0.3f) * kFaceH)});
                ASSERT_EQ(run.ids(), std::vector<int32_t>{1})
                    << widthsPerList << " widths a list, a list every " << every << " frames, list " << list;
            }
        }
}

TEST(FaceTrackerMotion, FacesMovingSideBySideOrCrossingKeepTheirIdentities) {
    struct Case {
        const char* what;
        float speed;    // face widths per list
        float gap;      // centre to centre at the start, in face widths
        bool crossing;  // the second face moves the other way
        float yOffset;  // the second face's height above the first, in face heights
    } cases[] = {
        {"side by side, slow", 0.25f, 1.6f, false, 0.0f},
        {"side by side", 0.5f, 1.6f, false, 0.0f},
        {"side by side, a width a list", 1.0f, 1.6f, false, 0.0f},
        {"side by side, fast", 1.5f, 2.5f, false, 0.0f},
        {"one above the other", 1.0f, 0.0f, false, 1.5f},
        // Crossing at one height: at the closest list the faces cover each other by less than half.
        {"crossing", 0.5f, 8.5f, true, 0.0f},
        {"crossing, fast", 1.5f, 8.25f, true, 0.0f},
        {"crossing, slightly apart", 1.0f, 8.5f, true, 0.3f},
    };
    for (const auto& c : cases)
        for (const int every : {1, 3, 8}) {
            ListRun run;
            run.every = every;
            const float step = c.speed * kFaceW;
            const float ax = 0.2f, bx = ax + c.gap * kFaceW;
            float mostCovered = 0.0f;
            for (int list = 0; list < 12; ++list) {
                const FaceDetection a = faceAt(ax + step * list, 0.5f);
                const FaceDetection b = faceAt(bx + (c.crossing ? -step : step) * list, 0.5f + c.yOffset * kFaceH);
                mostCovered = std::max(mostCovered, face::boxOverlap({a.x0, a.y0, a.x1, a.y1}, {b.x0, b.y0, b.x1, b.y1}));
                run.list({a, b});
                ASSERT_EQ(run.ids(), (std::vector<int32_t>{1, 2})) << c.what << ", every " << every << ", list " << list;
                const auto& tracks = run.tracker.tracks();
                EXPECT_EQ(tracks[0].targetBox[0], a.x0) << c.what << ", list " << list;
                EXPECT_EQ(tracks[1].targetBox[0], b.x0) << c.what << ", list " << list;
            }
            if (c.crossing) {
                EXPECT_LT(mostCovered, 0.5f) << c.what;
            }
        }
}

TEST(FaceTrackerMotion, AFaceElsewhereIsANewIdentity) {
    struct Case {
        const char* what;
        float dx, dy;  // where the face is in the second list, in face widths and heights
        float scale;   // its size against the first
        bool sameIdentity;
    } cases[] = {
        {"still", 0.0f, 0.0f, 1.0f, true},
        {"a width and a half on", 1.5f, 0.0f, 1.0f, true},
        {"a face three widths away", 3.0f, 0.0f, 1.0f, false},
        {"three heights up", 0.0f, 3.0f, 1.0f, false},
        {"across the frame", 10.0f, 0.0f, 1.0f, false},
        {"next to it but twice the size", 1.2f, 0.0f, 2.0f, false},
    };
    for (const auto& c : cases) {
        ListRun run;
        run.list({faceAt(0.2f, 0.5f)});
        run.list({faceAt(0.2f + c.dx * kFaceW, 0.5f + c.dy * kFaceH, c.scale)});
        const auto ids = run.ids();
        if (c.sameIdentity)
            EXPECT_EQ(ids, std::vector<int32_t>{1}) << c.what;
        else
            EXPECT_EQ(ids, (std::vector<int32_t>{1, 2})) << c.what;  // the first fades, the second is new
    }
    // Two still faces side by side: one is missed in a list while a new face appears beside the
    // other (not where it would be had both moved alike). The other keeps its own detection; the
    // new face is new.
    {
        ListRun run;
        const FaceDetection a = faceAt(0.3f, 0.5f), b = faceAt(0.3f + 1.5f * kFaceW, 0.5f);
        for (int list = 0; list < 3; ++list) run.list({a, b});
        const FaceDetection newcomer = faceAt(0.3f + 2.0f * kFaceW, 0.5f + 1.2f * kFaceH);
        run.list({b, newcomer});
        EXPECT_EQ(run.ids(), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(run.tracker.tracks()[0].misses, 1);
        EXPECT_EQ(run.tracker.tracks()[1].targetBox[0], b.x0);
        EXPECT_EQ(run.tracker.tracks()[2].targetBox[0], newcomer.x0);
    }
    // A moving face that vanishes while another appears three widths beyond where it was going.
    ListRun run;
    for (int list = 0; list < 5; ++list) run.list({faceAt(0.2f + 0.5f * kFaceW * list, 0.5f)});
    run.list({faceAt(0.2f + 0.5f * kFaceW * 5 + 3.0f * kFaceW, 0.5f)});
    EXPECT_EQ(run.ids(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(run.tracker.tracks()[0].misses, 1);
}

TEST(FaceTrackerMotion, AStillFaceIsExpectedWhereItIsAndAMovingOneAhead) {
    ListRun run;
    for (int list = 0; list < 3; ++list) run.list({faceAt(0.3f, 0.5f)});
    const auto& still = run.tracker.tracks()[0];
    EXPECT_EQ(still.velocity, (face::Vec2{0.0f, 0.0f}));
    EXPECT_EQ(face::predictedBox(still), still.targetBox);

    ListRun moving;
    moving.list({faceAt(0.3f, 0.5f)});
    moving.list({faceAt(0.3f + kFaceW, 0.5f)});
    moving.list({});  // a list without it: the next is expected two steps on
    const auto& t = moving.tracker.tracks()[0];
    EXPECT_NEAR(t.velocity[0], kFaceW, 1e-6f);
    EXPECT_NEAR(face::predictedBox(t)[0], t.targetBox[0] + 2 * kFaceW, 1e-6f);
    moving.list({faceAt(0.3f + 3 * kFaceW, 0.5f)});  // found again where it was expected
    EXPECT_EQ(moving.ids(), std::vector<int32_t>{1});
    EXPECT_NEAR(t.velocity[0], kFaceW, 1e-6f);  // two widths over two lists
}

}  // namespace
