// Whole runs with the real detector in lock-step mode: every labelled face of the project's group
// photographs gets one track within three frames, and a face moving across the frame keeps its
// identity.
#include "GLTest.h"
#include "HostFrame.h"
#include "face/Face.h"
#include "face/FrameReadback.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SyncFace : public Face {
public:
    SyncFace() { UseSyncMode(true); }
};

std::string photoPath(const std::string& name) {
    if (name.rfind("face-api/", 0) == 0) return ORV_FACE_API_DEMO "/" + name.substr(9);
    if (name.rfind("facedetect/", 0) == 0) return ORV_FACEDETECT_EXAMPLES "/" + name.substr(11);
    return {};
}

// bench/data/faces.csv: photo, x, y, width, height in pixels of the full-size photo.
std::map<std::string, std::vector<cv::Rect>> labelledFaces() {
    std::map<std::string, std::vector<cv::Rect>> faces;
    std::ifstream file(ORV_SOURCE_DIR "/bench/data/faces.csv");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("photo,", 0) == 0) continue;
        std::stringstream row(line);
        std::string name, field;
        std::getline(row, name, ',');
        int v[4];
        for (int& x : v) {
            std::getline(row, field, ',');
            x = std::stoi(field);
        }
        faces[name].push_back({v[0], v[1], v[2], v[3]});
    }
    return faces;
}

// RGBA rows bottom first, as a host's texture holds them.
std::vector<uint8_t> hostPixels(const cv::Mat& bgr) {
    cv::Mat rgba, flipped;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    cv::flip(rgba, flipped, 0);
    return std::vector<uint8_t>(flipped.data, flipped.data + flipped.total() * 4);
}

using GroupPhotos = orvtest::GLTest;

// Tracks covering the centre of a labelled box, after three frames of the photo.
std::vector<int> tracksPerFace(const std::string& name, const std::vector<cv::Rect>& boxes, bool strict) {
    const cv::Mat photo = cv::imread(photoPath(name), cv::IMREAD_COLOR);
    EXPECT_FALSE(photo.empty()) << name;
    if (photo.empty()) return {};
    // A viewport of the photo's shape at the "Crowd (640)" budget reads back what a large frame
    // of that shape would.
    const auto size = face::readbackSizeFor(photo.cols, photo.rows, 1);
    orvtest::HostFrame host(size.width, size.height);
    host.setInput(photo.cols, photo.rows, hostPixels(photo).data());
    SyncFace face;
    face.GetParam("Strict_Faces")->setValue(strict ? 1.0f : 0.0f);
    FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height)};
    EXPECT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(host.process(face));
    std::vector<int> counts;
    for (const cv::Rect& r : boxes) {
        const float x0 = static_cast<float>(r.x) / photo.cols, x1 = static_cast<float>(r.x + r.width) / photo.cols;
        const float y1 = 1.0f - static_cast<float>(r.y) / photo.rows;
        const float y0 = 1.0f - static_cast<float>(r.y + r.height) / photo.rows;
        int covering = 0;
        for (const auto& t : face.Tracks()) {
            const float cx = (t.box[0] + t.box[2]) / 2, cy = (t.box[1] + t.box[3]) / 2;
            if (cx > x0 && cx < x1 && cy > y0 && cy < y1) ++covering;
        }
        counts.push_back(covering);
    }
    face.DeInitGL();
    return counts;
}

TEST_F(GroupPhotos, EveryLabelledFaceGetsOneTrackWithinThreeFrames) {
    const auto labelled = labelledFaces();
    ASSERT_GE(labelled.size(), 7u);
    size_t faces = 0;
    for (const auto& [name, boxes] : labelled) {
        const auto counts = tracksPerFace(name, boxes, false);
        ASSERT_EQ(counts.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(counts[i], 1) << name << " face at " << boxes[i].x << "," << boxes[i].y;
        faces += boxes.size();
    }
    EXPECT_EQ(faces, 23u);
}

TEST_F(GroupPhotos, StrictFacesDropsAFaceInProfile) {
    // sample2's left face is turned aside: its eyes are 2 pixels apart in the readback, far less
    // than 0.18 box widths. The two faces looking at the camera stay.
    const auto labelled = labelledFaces();
    const auto& boxes = labelled.at("face-api/sample2.jpg");
    const auto counts = tracksPerFace("face-api/sample2.jpg", boxes, true);
    ASSERT_EQ(counts.size(), 3u);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(counts[i], boxes[i].x == 351 ? 0 : 1) << boxes[i].x << "," << boxes[i].y;
}

TEST_F(GroupPhotos, AFaceMovingAcrossTheFrameKeepsIdentityOne) {
    const cv::Mat portrait = cv::imread(ORV_FACEDETECT_EXAMPLES "/grace_hopper_512x512.jpg", cv::IMREAD_COLOR);
    ASSERT_FALSE(portrait.empty());
    cv::Mat small;
    cv::resize(portrait, small, {}, 0.3, 0.3, cv::INTER_AREA);
    orvtest::HostFrame host(320, 180);
    SyncFace face;
    FFGLViewportStruct viewport{0, 0, 320, 180};
    ASSERT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    for (int i = 0; i < 60; ++i) {
        cv::Mat canvas(180, 320, CV_8UC3, cv::Scalar(90, 90, 90));
        const int x = i * (320 - small.cols) / 59;
        small.copyTo(canvas(cv::Rect(x, 13, small.cols, small.rows)));
        host.setInput(320, 180, hostPixels(canvas).data());
        ASSERT_TRUE(host.process(face));
        ASSERT_EQ(face.Tracks().size(), 1u) << "frame " << i;
        EXPECT_EQ(face.Tracks()[0].id, 1) << "frame " << i;
    }
    const auto& t = face.Tracks()[0];
    EXPECT_GT((t.box[0] + t.box[2]) / 2, 0.7f);  // it followed the face to the right
    face.DeInitGL();
}

}  // namespace
