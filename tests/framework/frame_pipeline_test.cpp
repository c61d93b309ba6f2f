// Whole frames through the FXBase pipeline with small test effects whose main pass shows what
// the framework hands them.
#include "GLTest.h"
#include "HostFrame.h"
#include "framework/FXBase.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Shows the body velocity (rg) and the mask (b) of the smoothed field.
class ShowPhysics : public FXBase {
public:
    ShowPhysics() {
        SetFragmentShader(
            "uniform vec2 maxUV;\nuniform sampler2D physField;\nuniform sampler2D maskField;\n"
            "void main() { vec2 uv = i_uv / maxUV;\n"
            "  fragColor = vec4(texture(physField, uv).rg, texture(maskField, uv).r, 1.0); }\n");
    }
};

// Shows the resolution it is drawn at.
class ShowResolution : public FXBase {
public:
    explicit ShowResolution(int renderScale) {
        AddOption("Render_Scale", {"Auto", "Full", "75%", "50%"}, renderScale);
        SetFragmentShader("void main() { fragColor = vec4(resolution / vec2(1920.0, 1080.0), 0.25, 1.0); }\n");
    }
};

class FramePipeline : public orvtest::GLTest {
protected:
    void TearDown() override {
        host_.reset();
        GLTest::TearDown();
    }
    void makeHost(int w, int h) {
        // A float host framebuffer, so velocities read back exactly.
        host_ = std::make_unique<orvtest::HostFrame>(w, h, GL_RGBA32F);
        w_ = w;
        h_ = h;
    }
    // A white disc on a transparent background, premultiplied.
    void drawDisc(float cx, float cy, float radius) {
        std::vector<uint8_t> px(static_cast<size_t>(w_) * h_ * 4, 0);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < radius)
                    for (int c = 0; c < 4; ++c) px[(static_cast<size_t>(y) * w_ + x) * 4 + c] = 255;
        host_->setInput(w_, h_, px.data());
    }
    bool frame(FXBase& effect, double t) {
        effect.SetTime(t);
        const bool ok = host_->process(effect);
        EXPECT_TRUE(host_->keptFramebufferAndViewport());  // every stage put them back
        return ok;
    }
    std::vector<float> output() { return orvtest::readTextureFloat(host_->texture(), w_, h_); }

    int w_ = 0, h_ = 0;
    std::unique_ptr<orvtest::HostFrame> host_;
};

struct Motion {
    double vx = 0, vy = 0;
    int inside = 0;
};

Motion meanInsideVelocity(const std::vector<float>& px) {
    Motion m;
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 2] < 0.5f) continue;
        m.vx += px[i];
        m.vy += px[i + 1];
        ++m.inside;
    }
    if (m.inside) {
        m.vx /= m.inside;
        m.vy /= m.inside;
    }
    return m;
}

TEST_F(FramePipeline, ADiscMovingRightHasBodyVelocityPointingRight) {
    makeHost(160, 90);
    ShowPhysics effect;
    FFGLViewportStruct viewport{0, 0, 160, 90};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    for (int f = 0; f < 8; ++f) {
        drawDisc(50.0f + 2.0f * f, 45.0f, 18.0f);
        ASSERT_TRUE(frame(effect, f / 60.0));
    }
    Motion m = meanInsideVelocity(output());
    ASSERT_GT(m.inside, 100);
    EXPECT_GT(m.vx, 0.02) << "mean velocity " << m.vx << ", " << m.vy;
    EXPECT_LT(std::abs(m.vy), 0.25 * m.vx);
    effect.DeInitGL();
}

TEST_F(FramePipeline, AStillPictureHasNoBodyVelocity) {
    makeHost(160, 90);
    ShowPhysics effect;
    FFGLViewportStruct viewport{0, 0, 160, 90};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    drawDisc(80.0f, 45.0f, 18.0f);
    for (int f = 0; f < 6; ++f) ASSERT_TRUE(frame(effect, f / 60.0));
    auto px = output();
    float largest = 0.0f;
    for (size_t i = 0; i < px.size(); i += 4) largest = std::max({largest, std::abs(px[i]), std::abs(px[i + 1])});
    EXPECT_LT(largest, 1e-3f);
    effect.DeInitGL();
}

TEST_F(FramePipeline, HalfRenderScaleDrawsTheMainPassSmallAndBlitsItToTheHost) {
    makeHost(1920, 1080);
    drawDisc(0, 0, 0);
    struct { int option; float width, height; } cases[] = {{3, 960, 540}, {1, 1920, 1080}};
    for (auto c : cases) {
        ShowResolution effect(c.option);
        FFGLViewportStruct viewport{0, 0, 1920, 1080};
        ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
        ASSERT_TRUE(frame(effect, 0.0));
        auto px = output();
        for (size_t corner : {size_t(0), size_t(1919), size_t(1079) * 1920, size_t(1080) * 1920 - 1}) {
            // the scaled target holds 8 bits per channel
            EXPECT_NEAR(px[corner * 4] * 1920.0f, c.width, 8.0f) << c.option;
            EXPECT_NEAR(px[corner * 4 + 1] * 1080.0f, c.height, 5.0f) << c.option;
            EXPECT_NEAR(px[corner * 4 + 2], 0.25f, 0.003f) << c.option;
        }
        effect.DeInitGL();
    }
}

}  // namespace
