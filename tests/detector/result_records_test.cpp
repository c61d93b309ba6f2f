/*
 * Checks how face candidates become the packed result buffer: a four-byte count, then fixed-size
 * records of 16-bit values. faceAt builds a 100 x 100 candidate, writeResultRecords fills a byte
 * vector owned by the test, and shortAt reads single values back by face and index. Two tests call
 * landmarksFromKeypoints directly and so see the mouth corners before they are rounded to
 * integers.
 */
#include "face/detector/FaceDetectCnn.h"
#include "face/detector/ResultRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using detector::FaceCandidate;
using detector::Point;

namespace {

FaceCandidate faceAt(float x, float y, float score = 0.9f) {
    FaceCandidate f;
    f.score = score;
    f.x0 = x;
    f.y0 = y;
    f.x1 = x + 100;
    f.y1 = y + 100;
    // Upright face: eyes level, mouth centre below the nose.
    f.keypoints[detector::RightEye] = {x + 30, y + 40};
    f.keypoints[detector::LeftEye] = {x + 70, y + 40};
    f.keypoints[detector::NoseTip] = {x + 50, y + 60};
    f.keypoints[detector::MouthCentre] = {x + 50, y + 80};
    return f;
}

// Skips the four count bytes, then whole records: index 3 of face 0 lies at byte 10. Copying with
// memcpy avoids reading the byte buffer through a pointer of another type.
int16_t shortAt(const std::vector<unsigned char>& buffer, int face, int index) {
    int16_t v;
    std::memcpy(&v, buffer.data() + 4 + (face * FACEDETECT_RECORD_SHORTS + index) * 2, 2);
    return v;
}

TEST(ResultRecords, UprightFaceLayout) {
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES, 0xee);
    const int* count = detector::writeResultRecords({faceAt(10, 20, 0.876f)}, buffer.data());
    ASSERT_EQ(count, reinterpret_cast<int*>(buffer.data()));
    EXPECT_EQ(*count, 1);
    // The score 0.876 is stored as a rounded percentage, and the box as corner plus size, not as
    // two corners. The mouth centre (60, 100) gives corners at x 60 - 18 = 42 and 60 + 18 = 78,
    // and y 100 - 2.8 = 97.2 rounds to 97.
    const int expected[16] = {88, 10, 20, 100, 100,
                              40, 60, 80, 60,    // eyes
                              60, 80,            // nose tip
                              42, 97, 78, 97,    // mouth corners: 2.8 px up, 0.45 x 40 px aside
                              0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(shortAt(buffer, 0, i), expected[i]) << "value " << i;
}

TEST(ResultRecords, MouthCornersFollowHeadRoll) {
    // Rolled 90 degrees: the eyes one above the other, the mouth to their left.
    FaceCandidate f;
    // The eye vector is (0, 40), so the corners spread along y, to 120 - 18 and 120 + 18, while
    // the 2.8 px shift acts on x.
    f.keypoints[detector::RightEye] = {100, 100};
    f.keypoints[detector::LeftEye] = {100, 140};
    f.keypoints[detector::MouthCentre] = {60, 120};
    Point marks[5];
    detector::landmarksFromKeypoints(f, marks);
    // Centre moved 0.07 x 40 px towards the eye line, corners 0.45 eye vectors along it.
    EXPECT_NEAR(marks[3].x, 62.8f, 1e-4f);
    EXPECT_NEAR(marks[3].y, 102.0f, 1e-4f);
    EXPECT_NEAR(marks[4].x, 62.8f, 1e-4f);
    EXPECT_NEAR(marks[4].y, 138.0f, 1e-4f);
}

TEST(ResultRecords, CoincidentEyesLeaveTheMouthWhereItIs) {
    FaceCandidate f;
    // Neither eye is set, so the test relies on both having the same default position. The eye
    // vector then has no length and the offsets scaled by it vanish; dividing by that length would
    // give NaN.
    f.keypoints[detector::MouthCentre] = {5, 6};
    Point marks[5];
    detector::landmarksFromKeypoints(f, marks);
    EXPECT_FLOAT_EQ(marks[3].x, 5);
    EXPECT_FLOAT_EQ(marks[4].y, 6);
}

TEST(ResultRecords, MoreThanTheLimitAreCappedInsideTheBuffer) {
    std::vector<FaceCandidate> faces;
    for (int i = 0; i < 2000; ++i) faces.push_back(faceAt(static_cast<float>(i % 300), static_cast<float>(i / 300)));
    // Guard bytes past the caller's buffer must stay untouched.
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES + 64, 0xee);
    const int* count = detector::writeResultRecords(faces, buffer.data());
    EXPECT_EQ(*count, FACEDETECT_MAX_FACES);
    // x encodes the input index modulo 300, so the last slot shows that the surplus is cut from
    // the end of the list.
    EXPECT_EQ(shortAt(buffer, FACEDETECT_MAX_FACES - 1, 1), (FACEDETECT_MAX_FACES - 1) % 300);
    for (size_t i = FACEDETECT_RESULT_BUFFER_BYTES; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xee);
}

TEST(ResultRecords, ValuesOutside16BitsAreClamped) {
    // Converting NaN or a float that does not fit to an integer is undefined in C++, so the limits
    // must apply before the cast.
    FaceCandidate f = faceAt(-1e6f, 1e6f);
    f.x1 = NAN;
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES);
    detector::writeResultRecords({f}, buffer.data());
    EXPECT_EQ(shortAt(buffer, 0, 1), -32768);
    EXPECT_EQ(shortAt(buffer, 0, 2), 32767);
    EXPECT_EQ(shortAt(buffer, 0, 3), 0);  // NaN width
}

TEST(ResultRecords, NoFacesWriteZero) {
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES, 0xee);
    // The 0xee filling would read as a nonzero count, so this passes only if the count is written
    // for an empty list too.
    EXPECT_EQ(*detector::writeResultRecords({}, buffer.data()), 0);
}

}  // namespace
