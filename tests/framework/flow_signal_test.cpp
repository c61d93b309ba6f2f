// The body-velocity flow from the signal prepared once per frame against the flow that
// differences the filtered field at each of its taps (FXConfig::flowFromField), as it did before
// the signal was prepared. The two order float operations differently; over 120 frames of a
// moving person the physics field must stay within float rounding of the reference: within 1e-4,
// or within one step of the 16-bit float the field is stored in where that step is larger (from
// 0.125 up). Every output frame, in every look with debris on and off, within one 8-bit level.
#include "DiscPicture.h"
#include "GLTest.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "face/Face.h"
#include "face/LooksShader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class TestFace : public Face {
public:
    explicit TestFace(bool reference) {
        config_.flowFromField = reference;
        UseSyncMode(true);
    }
};

// The moving person going round an ellipse: now faster, now slower, in every direction.
std::vector<uint8_t> movingPerson(int w, int h, int frame) {
    const float angle = frame * 0.13f;
    return fxtest::discPicture(w, h, w * (0.5f + 0.28f * std::cos(angle)), h * (0.5f + 0.22f * std::sin(angle * 1.7f)));
}

// The step between neighbouring 16-bit floats at v's magnitude.
float halfFloatStep(float v) {
    const float a = std::fabs(v);
    return a < 6.103515625e-05f ? 5.9604645e-08f : std::ldexp(1.0f, std::ilogb(a) - 10);
}

struct Instance {
    std::unique_ptr<TestFace> face;
    std::unique_ptr<orvtest::HostFrame> host;
};

class FlowSignal : public orvtest::GLTest {};

TEST_F(FlowSignal, PhysicsFieldAndEveryLookStayWithinRoundingOfTheFlowFromTheField) {
    const int w = 96, h = 60, frames = 120;
    const int looks = face::kLookCount;
    orvtest::StubDetector stub;
    stub.setFaces({{0.2f, 0.25f, 0.42f, 0.8f, 88}, {0.6f, 0.3f, 0.78f, 0.75f, 61}});
    Instance runs[2];  // the flow from the field, then from the prepared signal
    for (int i = 0; i < 2; ++i) {
        runs[i].face = std::make_unique<TestFace>(i == 0);
        runs[i].face->UseDetector(stub.call());
        runs[i].host = std::make_unique<orvtest::HostFrame>(w, h);
        FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
        ASSERT_EQ(runs[i].face->InitGL(&viewport), ffgl::kSuccess);
    }
    float physicsWorst[4] = {0, 0, 0, 0};
    int beyondRounding = 0;
    float fieldWorst[4] = {0, 0, 0, 0};
    long fieldDiffering = 0;
    int worstLevel = 0, worstFrame = -1;
    for (int frame = 0; frame < frames; ++frame) {
        // Every look with debris off, then on, a few frames each; both runs get the same.
        const int combination = frame / 3 % (2 * looks);
        const bool debris = combination >= looks;
        std::vector<std::vector<uint8_t>> pixels;
        std::vector<std::vector<float>> physics, smoothed;
        for (Instance& run : runs) {
            run.face->GetParam("Style")->setValue(static_cast<float>(combination % looks));
            run.face->GetParam("Debris")->setValue(debris ? 0.9f : 0.0f);
            run.face->GetParam("Material")->setValue(debris ? 2.0f : 0.0f);
            run.host->setInput(w, h, movingPerson(w, h, frame).data());
            run.face->SetTime(1.0 + frame / 30.0);
            ASSERT_TRUE(run.host->process(*run.face));
            pixels.push_back(orvtest::readPixels(run.host->framebuffer(), 0, 0, w, h));
            const fx::FieldStage& fields = run.face->Fields();
            physics.push_back(orvtest::readTextureFloat(fields.physics(), fields.size().width, fields.size().height));
            smoothed.push_back(orvtest::readTextureFloat(fields.field(), fields.size().width, fields.size().height));
        }
        for (size_t i = 0; i < physics[0].size(); ++i) {
            const float a = physics[0][i], b = physics[1][i], d = std::fabs(a - b);
            physicsWorst[i % 4] = std::max(physicsWorst[i % 4], d);
            const bool within = d <= std::max(1e-4f, halfFloatStep(std::max(std::fabs(a), std::fabs(b))));
            if (!within && beyondRounding++ < 5)
                ADD_FAILURE() << "frame " << frame << ", texel " << i / 4 << " channel " << "rgba"[i % 4] << ": " << a
                              << " against " << b;
        }
        for (size_t i = 0; i < smoothed[0].size(); ++i) {
            const float a = smoothed[0][i], b = smoothed[1][i], d = std::fabs(a - b);
            fieldWorst[i % 4] = std::max(fieldWorst[i % 4], d);
            if (d > 0) ++fieldDiffering;
        }
        int level = 0;
        for (size_t i = 0; i < pixels[0].size(); ++i) level = std::max(level, std::abs(pixels[0][i] - pixels[1][i]));
        if (level > worstLevel) worstLevel = level, worstFrame = frame;
        EXPECT_LE(level, 1) << "frame " << frame << ", look " << combination % looks << (debris ? ", debris on" : "");
    }
    std::printf("largest difference: physics field %.3g %.3g %.3g %.3g (r g b a), frames %d levels (frame %d)\n",
                physicsWorst[0], physicsWorst[1], physicsWorst[2], physicsWorst[3], worstLevel, worstFrame);
    // The flow feeds nothing back into the field: the smoothed field stays the same.
    EXPECT_EQ(fieldDiffering, 0) << "smoothed field channels that differ; largest " << fieldWorst[0] << " "
                                 << fieldWorst[1] << " " << fieldWorst[2] << " " << fieldWorst[3];
    EXPECT_EQ(beyondRounding, 0) << "physics texels beyond rounding";
    for (Instance& run : runs) run.face->DeInitGL();
}

}  // namespace
