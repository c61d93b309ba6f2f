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

// Keeps a state that halves towards 0.5 every frame and shows it.
class HalvingState : public FXBase {
public:
    HalvingState() {
        EnableState();
        SetupFX("vec4 fxState( vec2 uv ) { return stateAt( uv ) * 0.5 + vec4( 0.25 ); }\n"
                "void main() {\n#if defined( FX_STATE )\n  fragColor = vec4( 0.0 );\n#else\n"
                "  fragColor = stateAt( i_uv / maxUV ); // reads no inertia\n#endif\n}\n",
                false, 0, 2);
    }
};

// Keeps three past frames and shows the newest, the one before, the oldest (echoTex3) and the count.
class ShowEchoes : public FXBase {
public:
    ShowEchoes() {
        EnableHistory(3, 1.0f, 0.1f);
        SetupFX("void main() { vec2 uv = i_uv / maxUV; // reads no inertia\n"
                "  fragColor = vec4( echoAt( 0, uv ).r, echoAt( 1, uv ).r, echoAt( 3, uv ).r, float( echoCount ) / 10.0 ); }\n",
                false, 0, 2);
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

TEST_F(FramePipeline, TheStateCarriesOverFramesAndAPauseClearsIt) {
    makeHost(32, 18);
    HalvingState effect;
    FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    struct { double t; float shown; } frames[] = {
        {0.0, 0.25f}, {1.0 / 60, 0.375f}, {2.0 / 60, 0.4375f}, {3.0, 0.25f},  // more than 1 s: cleared
    };
    for (auto f : frames) {
        ASSERT_TRUE(frame(effect, f.t));
        EXPECT_NEAR(output()[4 * (9 * 32 + 16)], f.shown, 1e-3) << "at " << f.t;
    }
    effect.DeInitGL();
}

TEST_F(FramePipeline, TheEchoRingCapturesAtItsIntervalNewestFirstAndRefillsAfterAPause) {
    makeHost(32, 18);
    ShowEchoes effect;
    FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    struct { double t; uint8_t input; float newest, before, oldest; } frames[] = {
        {0.0, 51, 0.2f, 0.2f, 0.2f},    // first capture fills every slot
        {0.2, 153, 0.6f, 0.2f, 0.2f},
        {0.25, 255, 0.6f, 0.2f, 0.2f},  // within the interval: nothing captured
        {0.4, 204, 0.8f, 0.6f, 0.2f},
        {3.0, 255, 1.0f, 1.0f, 1.0f},   // a pause of more than 1.5 s refills the ring
    };
    for (auto f : frames) {
        const uint8_t px[4] = {f.input, 0, 0, 255};
        host_->setInput(1, 1, px);
        ASSERT_TRUE(frame(effect, f.t));
        const float* out = &output()[4 * (9 * 32 + 16)];
        EXPECT_NEAR(out[0], f.newest, 0.01) << "at " << f.t;
        EXPECT_NEAR(out[1], f.before, 0.01) << "at " << f.t;
        EXPECT_NEAR(out[2], f.oldest, 0.01) << "at " << f.t;
        EXPECT_NEAR(out[3], 0.3f, 1e-4) << "at " << f.t;
    }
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
