// Whole runs with the real detector in lock-step mode: every labelled face of the project's group
// photographs gets one track within three frames, and a face moving across the frame keeps its
// identity.
#include "GLTest.h"
#include "HostFrame.h"
#include "face/Face.h"
#include "face/FrameReadback.h"
#include "face/detector/tools/LabelledPhotos.h"
#include "face/detector/tools/Picture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class SyncFace : public Face {
public:
    SyncFace() { UseSyncMode(true); }
};

using detector_tools::Picture;

std::vector<detector_tools::LabelledPhoto> labelledPhotos() {
    return detector_tools::loadLabelledPhotos(ORV_SOURCE_DIR "/bench/data/faces.csv", ORV_FACE_API_DEMO,
                                              ORV_FACEDETECT_EXAMPLES);
}

// RGBA rows bottom first, as a host's texture holds them.
std::vector<uint8_t> hostPixels(const Picture& bgr) {
    std::vector<uint8_t> rgba(static_cast<size_t>(bgr.width) * bgr.height * 4);
    for (int y = 0; y < bgr.height; ++y)
        for (int x = 0; x < bgr.width; ++x) {
            const unsigned char* p = bgr.at(x, bgr.height - 1 - y);
            uint8_t* o = rgba.data() + (static_cast<size_t>(y) * bgr.width + x) * 4;
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
            o[3] = 255;
        }
    return rgba;
}

using GroupPhotos = orvtest::GLTest;

// Tracks covering the centre of each labelled box, after three frames of the photo.
std::vector<int> tracksPerFace(const detector_tools::LabelledPhoto& labelled, bool strict) {
    const Picture& photo = labelled.picture;
    EXPECT_FALSE(photo.empty()) << labelled.key;
    if (photo.empty()) return {};
    // A viewport of the photo's shape at the "Crowd (640)" budget reads back what a large frame
    // of that shape would.
    const auto size = face::readbackSizeFor(photo.width, photo.height, 1);
    orvtest::HostFrame host(size.width, size.height);
    host.setInput(photo.width, photo.height, hostPixels(photo).data());
    SyncFace face;
    face.GetParam("Strict_Faces")->setValue(strict ? 1.0f : 0.0f);
    FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height)};
    EXPECT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(host.process(face));
    std::vector<int> counts;
    for (const auto& b : labelled.faces) {
        const float x0 = static_cast<float>(b.x0 / photo.width), x1 = static_cast<float>(b.x1 / photo.width);
        const float y1 = static_cast<float>(1.0 - b.y0 / photo.height), y0 = static_cast<float>(1.0 - b.y1 / photo.height);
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
    const auto photos = labelledPhotos();
    ASSERT_GE(photos.size(), 7u);
    size_t faces = 0;
    for (const auto& labelled : photos) {
        const auto counts = tracksPerFace(labelled, false);
        ASSERT_EQ(counts.size(), labelled.faces.size()) << labelled.key;
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], 1) << labelled.key << " face at " << labelled.faces[i].x0 << "," << labelled.faces[i].y0;
        faces += counts.size();
    }
    EXPECT_EQ(faces, 23u);
}

TEST_F(GroupPhotos, StrictFacesDropsAFaceInProfile) {
    // sample2's left face is turned aside: its eyes are 2 pixels apart in the readback, far less
    // than 0.18 box widths. The two faces looking at the camera stay.
    for (const auto& labelled : labelledPhotos()) {
        if (labelled.key != "face-api/sample2.jpg") continue;
        const auto counts = tracksPerFace(labelled, true);
        ASSERT_EQ(counts.size(), 3u);
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], labelled.faces[i].x0 == 351 ? 0 : 1) << labelled.faces[i].x0;
        return;
    }
    FAIL() << "sample2 is not among the labelled photos";
}

TEST_F(GroupPhotos, AFaceMovingAcrossTheFrameKeepsIdentityOne) {
    const Picture portrait = detector_tools::readPicture(ORV_FACEDETECT_EXAMPLES "/grace_hopper_512x512.jpg");
    ASSERT_FALSE(portrait.empty());
    const Picture small = detector_tools::scaled(portrait, 154, 154);
    orvtest::HostFrame host(320, 180);
    SyncFace face;
    FFGLViewportStruct viewport{0, 0, 320, 180};
    ASSERT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    for (int i = 0; i < 60; ++i) {
        Picture canvas(320, 180, {90, 90, 90});
        const int x = i * (320 - small.width) / 59;
        detector_tools::paste(small, canvas, x, 13);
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
