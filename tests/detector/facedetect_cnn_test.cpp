// facedetect_cnn end to end on real photographs: values, layout, tiling and threads.
#include "DetectorPictures.h"
#include "face/detector/DetectorRuntime.h"
#include "face/detector/RunStop.h"
#include "face/detector/TiledDetection.h"
#include "face/DetectionBudget.h"
#include "face/detector/tools/LabelledPhotos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace detector_test;

namespace {

class FaceDetectCnn : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        hopper_ = new Picture(loadPicture(graceHopperPath()));
        ASSERT_FALSE(hopper_->empty()) << graceHopperPath();
    }
    static void TearDownTestSuite() {
        delete hopper_;
        hopper_ = nullptr;
    }
    static const Picture& hopper() { return *hopper_; }

private:
    static Picture* hopper_;
};
Picture* FaceDetectCnn::hopper_ = nullptr;

// Grace Hopper's portrait, 512 x 512, as the network must see it: RGB scaled to -1..1. Fed BGR
// or 0..1 the face is still found, but the score and the box move by 2 to 6 units.
TEST_F(FaceDetectCnn, FindsGraceHopperWithGoldenValues) {
    const auto network = detector::sharedNetwork();
    ASSERT_TRUE(network) << "the runtime beside the test: " << detector::defaultRuntimeLibrary();
    const auto faces = detector::detectFaces(*network, hopper().view());
    ASSERT_EQ(faces.size(), 1u);
    const auto& f = faces[0];
    EXPECT_NEAR(f.score, 0.8862f, 0.004f);
    const float box[4] = {f.x0, f.y0, f.x1, f.y1};
    const float goldenBox[4] = {174.0f, 127.0f, 362.0f, 315.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], goldenBox[i], 0.8f) << "box value " << i;

    const Detection d = detect(hopper());
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.faces.size(), 1u);
    const Record& r = d.faces[0];
    EXPECT_NEAR(r.score, 89, 1);
    const int goldenRecord[4] = {174, 127, 188, 188};
    const int record[4] = {r.x, r.y, r.width, r.height};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(record[i], goldenRecord[i], 1) << "record value " << i;
    // Eyes (the picture's left one first), nose tip, mouth corners (left one first).
    const int goldenLandmarks[10] = {224, 178, 307, 175, 266, 222, 230, 259, 305, 256};
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(r.landmarks[k], goldenLandmarks[k], 2) << "landmark value " << k;
    EXPECT_EQ(r.landmarks[0] < r.landmarks[2], true);
}

TEST_F(FaceDetectCnn, PictureWithoutFaceGivesZero) {
    const Picture ice = loadPicture(noFacePath());
    ASSERT_FALSE(ice.empty()) << noFacePath();
    const Detection d = detect(ice);
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(d.faces.empty());
}

TEST_F(FaceDetectCnn, PaddedRowStepGivesTheSameFaces) {
    const Detection packed = detect(hopper());
    // Rows 13 bytes longer than the pixels, the padding filled with white.
    const size_t step = hopper().step() + 13;
    std::vector<unsigned char> padded(step * hopper().height, 255);
    for (int y = 0; y < hopper().height; ++y)
        std::memcpy(padded.data() + y * step, hopper().at(0, y), hopper().step());
    const Detection d = detect(padded.data(), hopper().width, hopper().height, step);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.faces.size(), packed.faces.size());
    for (size_t i = 0; i < d.faces.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&d.faces[i], &packed.faces[i], sizeof(Record)));
}

// The face pasted where tiles meet is found exactly once, where it is.
struct SeamCase {
    const char* name;
    int canvasWidth, canvasHeight;
    double scale;                 // of the 512 x 512 portrait, whose face is 188 px wide
    int faceCentreX, faceCentreY;  // where the face's box centre lands
};

void PrintTo(const SeamCase& c, std::ostream* os) { *os << c.name; }

class FaceAcrossTiles : public FaceDetectCnn, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(FaceAcrossTiles, IsFoundOnce) {
    const SeamCase& c = GetParam();
    const double hopperCentreX = 268, hopperCentreY = 221;
    const Detection d = detect(pasted(hopper(), c.scale, c.canvasWidth, c.canvasHeight,
                                      static_cast<int>(c.faceCentreX - hopperCentreX * c.scale),
                                      static_cast<int>(c.faceCentreY - hopperCentreY * c.scale)));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.faces.size(), 1u);
    const Record& r = d.faces[0];
    const double size = 188 * c.scale;
    EXPECT_NEAR(r.x + r.width / 2.0, c.faceCentreX, 0.1 * size);
    EXPECT_NEAR(r.y + r.height / 2.0, c.faceCentreY, 0.1 * size);
    EXPECT_NEAR(r.width, size, 0.15 * size);
}

INSTANTIATE_TEST_SUITE_P(
    Seams, FaceAcrossTiles,
    ::testing::Values(
        // "Crowd (640)" of a 16:9 frame: two 360 squares overlapping from x 280 to 360; the face
        // is wider than the overlap, so both tiles see part of it.
        SeamCase{"CrowdLandscape", 640, 360, 0.6, 320, 180},
        // The same picture upright: the squares are stacked, overlapping from y 280 to 360.
        SeamCase{"CrowdPortrait", 360, 640, 0.6, 180, 320},
        // "Max (1280)": a 60 px face across the right edge (x 277) of the first fine tile.
        SeamCase{"MaxFineTileEdge", 1280, 720, 0.32, 272, 300},
        // A large face across the middle of a 1920 x 1080 frame.
        SeamCase{"FullLargeFace", 1920, 1080, 1.5, 960, 540}),
    [](const ::testing::TestParamInfo<SeamCase>& info) { return info.param.name; });

// Unusable input is refused with a null result and a zero count, never a crash.
struct BadInput {
    const char* name;
    bool buffer, pixels;
    int width, height, step;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class RejectsInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RejectsInput, WithNullAndZeroCount) {
    const BadInput& c = GetParam();
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES, 0xff);
    std::vector<unsigned char> pixels(64 * 64 * 3, 100);
    const int* result = facedetect_cnn(c.buffer ? buffer.data() : nullptr, c.pixels ? pixels.data() : nullptr,
                                       c.width, c.height, c.step);
    EXPECT_EQ(result, nullptr);
    if (c.buffer) {
        int32_t count;
        std::memcpy(&count, buffer.data(), sizeof(count));
        EXPECT_EQ(count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsInput,
    ::testing::Values(BadInput{"NoBuffer", false, true, 64, 64, 192}, BadInput{"NoPixels", true, false, 64, 64, 192},
                      BadInput{"ZeroWidth", true, true, 0, 64, 192}, BadInput{"ZeroHeight", true, true, 64, 0, 192},
                      BadInput{"NegativeSize", true, true, -64, -64, 192},
                      BadInput{"StepShorterThanRow", true, true, 64, 64, 190},
                      BadInput{"ZeroStep", true, true, 64, 64, 0},
                      BadInput{"WidthPast16Bits", true, true, 40000, 1, 120000}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// Tiny but valid pictures are searched and hold no face.
TEST(FaceDetectCnnTiny, PicturesOfAFewPixelsGiveZero) {
    const struct { int width, height; } sizes[] = {{1, 1}, {3, 2}, {1, 500}, {700, 1}};
    for (const auto& size : sizes) {
        const Picture picture(size.width, size.height, {90, 120, 200});
        const Detection d = detect(picture);
        EXPECT_TRUE(d.ok) << size.width << " x " << size.height;
        EXPECT_TRUE(d.faces.empty()) << size.width << " x " << size.height;
    }
}

// Two threads detecting at once (as the plugin's two detection slots do) get exactly what one
// thread gets.
TEST_F(FaceDetectCnn, TwoThreadsAtOnceMatchOne) {
    Picture group = loadPicture(groupPhotoPath(5));
    ASSERT_FALSE(group.empty());
    group = detector_tools::scaled(group, 560, 409);  // its "Crowd (640)" readback
    const Picture pictures[2] = {hopper(), group};
    Detection alone[2] = {detect(pictures[0]), detect(pictures[1])};
    ASSERT_EQ(alone[0].faces.size(), 1u);
    ASSERT_EQ(alone[1].faces.size(), 5u);

    Detection together[2][3];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            for (auto& d : together[t]) d = detect(pictures[t]);
        });
    for (auto& t : threads) t.join();
    for (int t = 0; t < 2; ++t)
        for (const Detection& d : together[t]) {
            ASSERT_TRUE(d.ok);
            ASSERT_EQ(d.faces.size(), alone[t].faces.size());
            for (size_t i = 0; i < d.faces.size(); ++i)
                EXPECT_EQ(0, std::memcmp(&d.faces[i], &alone[t].faces[i], sizeof(Record))) << "thread " << t;
        }
}

TEST_F(FaceDetectCnn, AStopRequestEndsADetectionBeforeOrWhileItRuns) {
    // A group photograph at "Full (1920)", many tiles and runs of the network: long enough for a
    // request from another thread to land while it runs.
    Picture group = loadPicture(groupPhotoPath(5));
    ASSERT_FALSE(group.empty());
    group = detector_tools::scaled(group, 1920, 1080);
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES);
    auto run = [&](detector::RunStop* stop) {
        return readRecords(detector::facedetectStoppable(buffer.data(), group.pixels.data(), group.width,
                                                         group.height, static_cast<int>(group.step()), stop),
                           buffer.data());
    };
    const Detection whole = run(nullptr);
    ASSERT_TRUE(whole.ok);
    ASSERT_GT(whole.faces.size(), 0u);

    detector::RunStop before;
    before.request();
    EXPECT_FALSE(run(&before).ok) << "requested before the call";

    detector::RunStop during;
    std::thread requester([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        during.request();
    });
    const Detection ended = run(&during);
    requester.join();
    EXPECT_FALSE(ended.ok) << "requested while it ran";

    during.clear();  // cleared: the next detection runs to its end with the same faces
    const Detection again = run(&during);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.faces.size(), whole.faces.size());
}

}  // namespace

namespace {

// Every labelled face of the photographs (bench/data/faces.csv) is found at the "Crowd (640)"
// readback size, where each photo takes two tiles or one, and nothing else is: what a wrong
// colour order, scaling or tile mapping would break first.
TEST(FaceDetectCnnPhotographs, CrowdBudgetFindsEveryLabelledFaceAndNothingElse) {
    const auto photos = detector_tools::loadLabelledPhotos(ORV_SOURCE_DIR "/bench/data/faces.csv", ORV_FACE_API_DEMO,
                                                           ORV_FACEDETECT_EXAMPLES);
    ASSERT_EQ(photos.size(), 7u);
    for (const auto& photo : photos) {
        ASSERT_FALSE(photo.picture.empty()) << photo.path;
        const auto size = face::readbackSize(photo.picture.width, photo.picture.height, 230400);
        const Detection d = detect(detector_tools::scaled(photo.picture, size.width, size.height));
        ASSERT_TRUE(d.ok) << photo.key;
        EXPECT_EQ(d.faces.size(), photo.faces.size()) << photo.key;
        const double sx = double(photo.picture.width) / size.width, sy = double(photo.picture.height) / size.height;
        for (const detector_tools::Box& label : photo.faces) {
            double best = 0;
            for (const Record& r : d.faces)
                best = std::max(best, detector_tools::intersectionOverUnion(
                                          label, {r.x * sx, r.y * sy, (r.x + r.width) * sx, (r.y + r.height) * sy}));
            EXPECT_GE(best, 0.4) << photo.key << " face at " << label.x0 << "," << label.y0;
        }
    }
}

}  // namespace
