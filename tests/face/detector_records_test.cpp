// From the detector's raw result to published detections: plausibility, the cap, coordinates,
// the BGR picture, and the readback size for each Detection budget.
#include "face/DetectorRecords.h"
#include "face/FrameReadback.h"
#include "face/detector/FaceDetectCnn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Record = std::array<int16_t, FACEDETECT_RECORD_SHORTS>;

// An upright 100 x 120 face at (200, 100): eyes at y 150, nose at 170, mouth corners at 195.
Record upright() { return {90, 200, 100, 100, 120, 230, 150, 270, 150, 250, 170, 235, 195, 265, 195, 0}; }

// Lays out a raw result as the detector does: the count, then the records without gaps. The count
// can be given apart from the records, so a test can announce zero or a negative number while
// records are present. The records must fit the fixed buffer size, as the copy loop does not check
// it.
std::vector<unsigned char> resultOf(const std::vector<Record>& records, std::optional<int> count = {}) {
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES, 0);
    // An explicit 0 is kept, because the optional tells it apart from no count given.
    const int n = count.value_or(static_cast<int>(records.size()));
    std::memcpy(buffer.data(), &n, sizeof n);
    for (size_t i = 0; i < records.size(); ++i)
        std::memcpy(buffer.data() + 4 + i * sizeof(Record), records[i].data(), sizeof(Record));
    return buffer;
}

// Record values 3 and 4 are width and height, 5 to 8 the two eyes, 9 and 10 the nose, 11 to 14 the
// mouth corners. The eye cases sit just past their limits: 258 - 241 = 17 px is 0.17 of the width,
// 288 - 205 = 83 px is 0.83. The 0.7 case also moves the landmarks up, since the box now ends at y
// 170 and the mouth would lie below it. The zero box fails because eyes 40 px apart are 40 widths
// of a 1 px box.
TEST(DetectorRecords, PlausibilityTestCases) {
    struct Case {
        const char* what;
        // Edits the record in place. A plain function pointer is enough because the lambdas
        // capture nothing.
        void (*change)(Record&);
        bool plausible;
    } cases[] = {
        {"upright face", [](Record&) {}, true},
        {"eyes swapped", [](Record& r) { std::swap(r[5], r[7]); }, true},
        {"too flat: height/width 0.69", [](Record& r) { r[4] = 69; }, false},
        {"height/width 0.7", [](Record& r) { r[4] = 70; r[10] = 160; r[12] = r[14] = 168; r[6] = r[8] = 140; }, true},
        {"too tall: 2.11", [](Record& r) { r[4] = 211; }, false},
        {"eyes closer than 0.18 widths", [](Record& r) { r[5] = 241; r[7] = 258; }, false},
        {"eyes wider than 0.82 widths", [](Record& r) { r[5] = 205; r[7] = 288; }, false},
        {"nose at eye height", [](Record& r) { r[10] = 150; }, false},
        {"mouth at nose height", [](Record& r) { r[12] = r[14] = 170; }, false},
        {"mouth too close to the eyes", [](Record& r) { r[10] = 155; r[12] = r[14] = 169; }, false},
        {"nose far left of the eyes", [](Record& r) { r[9] = 211; }, false},
        {"nose far right of the eyes", [](Record& r) { r[9] = 289; }, false},
        {"eyes at very different heights", [](Record& r) { r[6] = 100; r[8] = 155; }, false},
        {"zero box: taken as 1 x 1", [](Record& r) { r[3] = r[4] = 0; }, false},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one change cannot leak into the next.
        Record r = upright();
        c.change(r);
        EXPECT_EQ(face::plausibleFace(r.data()), c.plausible) << c.what;
        // Strict_Faces drops it; without it the same record is published.
        const auto buffer = resultOf({r});
        const int* result = reinterpret_cast<const int*>(buffer.data());
        EXPECT_EQ(face::detectionsFromResult(result, 640, 360, true).size(), c.plausible ? 1u : 0u) << c.what;
        EXPECT_EQ(face::detectionsFromResult(result, 640, 360, false).size(), 1u) << c.what;
    }
}

TEST(DetectorRecords, CoordinatesAreNormalisedWithYUpwards) {
    const auto buffer = resultOf({upright()});
    // The flip swaps the box edges: the lower edge, 100 + 120 = 220 px from the top, becomes y0 =
    // 0.45, and the upper edge at 100 px becomes y1 = 0.75. So y0 stays the smaller value.
    const auto list = face::detectionsFromResult(reinterpret_cast<const int*>(buffer.data()), 400, 400, true);
    ASSERT_EQ(list.size(), 1u);
    const auto& d = list[0];
    EXPECT_FLOAT_EQ(d.x0, 0.5f);
    EXPECT_FLOAT_EQ(d.x1, 0.75f);
    EXPECT_FLOAT_EQ(d.y0, 1.0f - 220.0f / 400);
    EXPECT_FLOAT_EQ(d.y1, 0.75f);
    EXPECT_FLOAT_EQ(d.confidence, 0.9f);
    // eyeA is the first eye of the record and eyeB the second; here that is also left to right in
    // the picture.
    EXPECT_FLOAT_EQ(d.eyeA[0], 230.0f / 400);
    EXPECT_FLOAT_EQ(d.eyeB[1], 1.0f - 150.0f / 400);
    EXPECT_FLOAT_EQ(d.nose[1], 1.0f - 170.0f / 400);
    // The two mouth corners are published as one point, their midpoint: (235 + 265) / 2 = 250.
    EXPECT_FLOAT_EQ(d.mouth[0], 250.0f / 400);
    EXPECT_FLOAT_EQ(d.mouth[1], 1.0f - 195.0f / 400);
}

TEST(DetectorRecords, CountsAndTheCapOf64) {
    std::vector<Record> many(100, upright());
    Record odd = upright();
    odd[4] = 10;  // implausible
    // Index 1 lies within the first 64, so the strict case tells the order of the steps: capping
    // first leaves 63, while filtering first would let a later record fill the gap and give 64.
    many[1] = odd;
    struct Case {
        size_t records;
        int count;
        bool strict;
        size_t published;
    } cases[] = {
        {100, 100, false, 64}, {100, 100, true, 63},  // the first 64 records, one of them dropped
        {100, 0, false, 0},    {100, -5, false, 0},   {3, 3, false, 3},
    };
    for (const auto& c : cases) {
        const std::vector<Record> records(many.begin(), many.begin() + static_cast<long>(c.records));
        // The announced count decides, not the bytes present: with 0 or -5 the 100 valid records
        // behind it are ignored.
        const auto buffer = resultOf(records, c.count);
        EXPECT_EQ(face::detectionsFromResult(reinterpret_cast<const int*>(buffer.data()), 640, 360, c.strict).size(),
                  c.published)
            << c.records << " " << c.count << " " << c.strict;
    }
    EXPECT_TRUE(face::detectionsFromResult(nullptr, 640, 360, true).empty());
}

TEST(DetectorRecords, BgrPictureIsTopRowFirstWithoutAlpha) {
    // 2 x 2 RGBA, bottom row first: bottom (1,2,3,4) (5,6,7,8), top (9,10,11,12) (13,14,15,16).
    const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<uint8_t> bgr;
    // The top row is stored last in the input, so its first pixel (9, 10, 11, 12) leads the output
    // as 11, 10, 9. Rows follow each other without padding, 6 bytes each here.
    face::rgbaToBgrTopFirst(rgba, 2, 2, bgr);
    EXPECT_EQ(bgr, (std::vector<uint8_t>{11, 10, 9, 15, 14, 13, 3, 2, 1, 7, 6, 5}));
    // bgr still holds the 12 bytes of the previous call, so this shows that a null picture empties
    // the output instead of leaving the old one.
    face::rgbaToBgrTopFirst(nullptr, 2, 2, bgr);
    EXPECT_TRUE(bgr.empty());
}

// Options outside 0 to 4 act as the nearest valid one: 9 gives the size of 4, -3 that of 0. Small
// frames are not enlarged except to reach 64 on a side, so 100 x 50 becomes 100 x 64 and loses its
// proportions. Larger frames keep theirs: 368 x 1080 / 1920 = 207. Even the highest option has a
// ceiling, as 3840 x 2160 comes down to 1920 x 1080.
TEST(ReadbackSize, EachDetectionBudget) {
    struct Case {
        int width, height, option, w, h;
    } cases[] = {
        {1920, 1080, 0, 368, 207},   {1920, 1080, 1, 640, 360},   {1920, 1080, 2, 960, 540},
        {1920, 1080, 3, 1280, 720},  {1920, 1080, 4, 1920, 1080}, {1920, 1080, 9, 1920, 1080},
        {1920, 1080, -3, 368, 207},  {100, 50, 0, 100, 64},       {100, 50, 4, 100, 64},
        {1, 1, 1, 64, 64},           {0, 0, 1, 64, 64},           {3840, 2160, 4, 1920, 1080},
    };
    for (const auto& c : cases) {
        const auto size = face::readbackSizeFor(c.width, c.height, c.option);
        EXPECT_EQ(size.width, c.w) << c.width << "x" << c.height << " option " << c.option;
        EXPECT_EQ(size.height, c.h) << c.width << "x" << c.height << " option " << c.option;
    }
    // The width must stay a multiple of 4 for each valid option, also where the minimum height
    // applies.
    for (int option = 0; option < 5; ++option) {
        const auto size = face::readbackSizeFor(100, 50, option);
        EXPECT_EQ(size.width % 4, 0);
    }
}

}  // namespace
