// Whole frames through the FXBase pipeline with small test effects whose main pass shows what
// the framework hands them.
#include "GLTest.h"
#include "HostFrame.h"
#include "ffgl/HostGLState.h"
#include "framework/FXBase.h"
#include "framework/ScratchTargetPool.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Shows the body velocity (rg) and the mask (b) of the smoothed field.
class ShowPhysics : public FXBase {
public:
    ShowPhysics() {
        // Dividing by maxUV turns the input's coordinates into the full 0 to 1 range over which
        // the field textures are read.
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
        // Dividing by the full size keeps the values between 0 and 1, which the 8 bit scaled
        // target can hold: 960 by 540 shows as 0.5 and 0.5. The constant 0.25 checks that the blit
        // leaves colours alone.
        SetFragmentShader("void main() { fragColor = vec4(resolution / vec2(1920.0, 1080.0), 0.25, 1.0); }\n");
    }
};

// Keeps a state that halves towards 0.5 every frame and shows it.
class HalvingState : public FXBase {
public:
    HalvingState() {
        EnableState();
        // The same source serves two passes. With FX_STATE defined fxState computes the new state
        // and this main has nothing to show; without it main shows the stored state.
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
        // Age 3 is one more than the oldest of the three slots, so the third channel also tests
        // that the oldest is repeated.
        SetupFX("void main() { vec2 uv = i_uv / maxUV; // reads no inertia\n"
                "  fragColor = vec4( echoAt( 0, uv ).r, echoAt( 1, uv ).r, echoAt( 3, uv ).r, float( echoCount ) / 10.0 ); }\n",
                false, 0, 2);
    }
};

// Adds up every framework sampler whose pass is off in a plain effect: all of them must read nothing.
class SumUnusedSamplers : public FXBase {
public:
    SumUnusedSamplers() {
        // Everything is added together, so a single sampler that reads something is enough to lift
        // the sum above zero.
        SetFragmentShader(
            "uniform sampler2D motionField, revealField, stateTex, preTex, echoTex0, echoTex1, echoTex2, echoTex3;\n"
            "void main() { vec2 uv = vec2(0.5);\n"
            "  fragColor = texture(motionField, uv) + texture(revealField, uv) + texture(stateTex, uv)\n"
            "    + texture(preTex, uv) + texture(echoTex0, uv) + texture(echoTex1, uv) + texture(echoTex2, uv)\n"
            "    + texture(echoTex3, uv); }\n");
    }
};

class FramePipeline : public orvtest::GLTest {
protected:
    void TearDown() override {
        // The host frame owns GL objects and must go while the context still exists, that is
        // before the base class tears down.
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
        // All pixels start at zero and those in the disc get 255 in all four channels, which is
        // already premultiplied. Distances are taken from pixel centres. A radius of 0 leaves the
        // picture empty and a huge one fills it.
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
    // Four floats a pixel, row by row, so channel c of pixel (x, y) is at 4 * (y * w_ + x) + c.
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
        // Pixels where the mask is below one half are background; counting them would dilute the
        // mean.
        if (px[i + 2] < 0.5f) continue;
        m.vx += px[i];
        m.vy += px[i + 1];
        ++m.inside;
    }
    // With no pixel inside, the mean stays 0 and the count tells the caller, who must check it
    // before trusting the velocity.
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
        // Two pixels to the right each frame and none up or down, over several frames so that the
        // smoothed velocity can build up.
        drawDisc(50.0f + 2.0f * f, 45.0f, 18.0f);
        ASSERT_TRUE(frame(effect, f / 60.0));
    }
    Motion m = meanInsideVelocity(output());
    ASSERT_GT(m.inside, 100);
    EXPECT_GT(m.vx, 0.02) << "mean velocity " << m.vx << ", " << m.vy;
    // The disc's edge and the blur leave a little vertical motion, so it is held to a quarter of
    // the horizontal one instead of to zero.
    EXPECT_LT(std::abs(m.vy), 0.25 * m.vx);
    effect.DeInitGL();
}

TEST_F(FramePipeline, AStillPictureHasNoBodyVelocity) {
    makeHost(160, 90);
    ShowPhysics effect;
    FFGLViewportStruct viewport{0, 0, 160, 90};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    // The input is set once and then shown for all six frames, so any velocity left would be made
    // by the pipeline itself.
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
    // Each frame halves the old state and adds 0.25: 0, 0.25, 0.375, 0.4375. The jump to 3.0 s
    // clears it, so the same first value of 0.25 appears again.
    struct { double t; float shown; } frames[] = {
        {0.0, 0.25f}, {1.0 / 60, 0.375f}, {2.0 / 60, 0.4375f}, {3.0, 0.25f},  // more than 1 s: cleared
    };
    for (auto f : frames) {
        ASSERT_TRUE(frame(effect, f.t));
        // This is the red channel of pixel (16, 9), the middle of the 32 by 18 frame.
        EXPECT_NEAR(output()[4 * (9 * 32 + 16)], f.shown, 1e-3) << "at " << f.t;
    }
    effect.DeInitGL();
}

TEST_F(FramePipeline, TheEchoRingCapturesAtItsIntervalNewestFirstAndRefillsAfterAPause) {
    makeHost(32, 18);
    ShowEchoes effect;
    FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    // The inputs are 51, 153, 204 and 255, which read as 0.2, 0.6, 0.8 and 1. At 0.4 s the slots
    // hold 0.8, 0.6 and the 0.2 of the first fill; the 255 shown at 0.25 s was never captured. The
    // order of the rows matters, since the ring lives on from row to row.
    struct { double t; uint8_t input; float newest, before, oldest; } frames[] = {
        {0.0, 51, 0.2f, 0.2f, 0.2f},    // first capture fills every slot
        {0.2, 153, 0.6f, 0.2f, 0.2f},
        {0.25, 255, 0.6f, 0.2f, 0.2f},  // within the interval: nothing captured
        {0.4, 204, 0.8f, 0.6f, 0.2f},
        {3.0, 255, 1.0f, 1.0f, 1.0f},   // a pause of more than 1.5 s refills the ring
    };
    for (auto f : frames) {
        // A single pixel fills the whole frame with one value, so the place where the result is
        // read does not matter.
        const uint8_t px[4] = {f.input, 0, 0, 255};
        host_->setInput(1, 1, px);
        ASSERT_TRUE(frame(effect, f.t));
        const std::vector<float> shown = output();
        const float* out = &shown[4 * (9 * 32 + 16)];
        EXPECT_NEAR(out[0], f.newest, 0.01) << "at " << f.t;
        EXPECT_NEAR(out[1], f.before, 0.01) << "at " << f.t;
        EXPECT_NEAR(out[2], f.oldest, 0.01) << "at " << f.t;
        // The count is 3 from the first frame on, because that frame fills every slot at once;
        // divided by 10 it reads 0.3.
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
        // The four corners are enough to show that the blit covers the whole host frame, not just
        // a 960 by 540 part of it. One step of 8 bits is 1920 / 255 = 7.5 in width and 1080 / 255
        // = 4.2 in height, hence the tolerances of 8 and 5.
        for (size_t corner : {size_t(0), size_t(1919), size_t(1079) * 1920, size_t(1080) * 1920 - 1}) {
            // the scaled target holds 8 bits per channel
            EXPECT_NEAR(px[corner * 4] * 1920.0f, c.width, 8.0f) << c.option;
            EXPECT_NEAR(px[corner * 4 + 1] * 1080.0f, c.height, 5.0f) << c.option;
            EXPECT_NEAR(px[corner * 4 + 2], 0.25f, 0.003f) << c.option;
        }
        effect.DeInitGL();
    }
}

TEST_F(FramePipeline, SamplersOfPassesThatAreOffReadNothing) {
    // The input is white so that a sampler left on the input's unit by mistake would be seen at
    // once. Alpha is not compared, since an unbound unit reads alpha 1.
    const uint8_t white[4] = {255, 255, 255, 255};
    makeHost(32, 18);
    host_->setInput(1, 1, white);
    SumUnusedSamplers effect;
    FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    ASSERT_TRUE(frame(effect, 0.0));
    const std::vector<float> px = output();
    // A unit with nothing bound reads opaque black; the input would read white.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(px[4 * (9 * 32 + 16) + c], 0.0f) << "channel " << c;
    effect.DeInitGL();
}

// One frame as a host would send it, with its own clear colour set and any input texture name.
FFResult processWithHostState(FXBase& effect, const orvtest::HostFrame& host, GLuint input, const GLfloat clear[4]) {
    // The texture name goes into the record unchecked, so a test can pass one that does not exist.
    FFGLTextureStruct texture{1, 1, 1, 1, input};
    FFGLTextureStruct* inputs[] = {&texture};
    ProcessOpenGLStruct record{1, inputs, host.framebuffer()};
    glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffer());
    glViewport(0, 0, host.width(), host.height());
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    // The guard is made after the host's own state has been set, because that is the state it has
    // to bring back. It runs when the function returns, after the effect has drawn.
    ffgl::HostGLState restore(host.framebuffer());
    return effect.ProcessOpenGL(&record);
}

// The first frame runs at half scale and the second at full size with the same effect, so the
// pool's entry count shows the scaled target being taken and then given back. The count is
// compared with the one before, since the pool may hold entries already.
TEST_F(FramePipeline, TheScaledPathKeepsTheHostClearColourAndLetsGoOfItsTargetAtFullSize) {
    makeHost(64, 36);
    ShowResolution effect(3);  // 50 %
    FFGLViewportStruct viewport{0, 0, 64, 36};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    GLuint input = 0;
    glGenTextures(1, &input);
    glBindTexture(GL_TEXTURE_2D, input);
    const uint8_t black[4] = {0, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLfloat hostClear[4] = {0.25f, 0.5f, 0.75f, 1.0f};

    const std::size_t entriesBefore = fx::scratchPoolEntries();
    ASSERT_EQ(processWithHostState(effect, *host_, input, hostClear), ffgl::kSuccess);
    GLfloat clear[4] = {0, 0, 0, 0};
    // The colour is read after the guard has gone out of scope, so this is what the host would
    // find. 0.25, 0.5, 0.75 and 1 are exact in binary, which allows an exact comparison.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(clear[c], hostClear[c]) << "clear colour channel " << c;
    EXPECT_EQ(fx::scratchPoolEntries(), entriesBefore + 1);

    effect.GetParam("Render_Scale")->setValue(1.0f);  // Full
    ASSERT_EQ(processWithHostState(effect, *host_, input, hostClear), ffgl::kSuccess);
    EXPECT_EQ(fx::scratchPoolEntries(), entriesBefore) << "the pooled target is still held at full size";
    effect.DeInitGL();
    glDeleteTextures(1, &input);
}

TEST_F(FramePipeline, AnInputNameTheContextDoesNotKnowFailsTheFrameCleanly) {
    makeHost(32, 18);
    ShowPhysics effect;
    FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    GLuint deleted = 0;
    glGenTextures(1, &deleted);
    // A generated name becomes a texture only when it is first bound. Binding it once makes it one
    // the context really had and then lost, unlike the name 987654, which was never generated.
    glBindTexture(GL_TEXTURE_2D, deleted);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &deleted);
    const GLfloat clear[4] = {0, 0, 0, 0};
    for (GLuint name : {GLuint(0), GLuint(987654), deleted}) {
        EXPECT_EQ(processWithHostState(effect, *host_, name, clear), ffgl::kFailure) << "input " << name;
        // The frame has to be refused without leaving a GL error behind, which the host would
        // otherwise find in its own next check.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "input " << name;
    }
    effect.DeInitGL();
}

TEST_F(FramePipeline, ViewportsMuchTallerThanWideStillRender) {
    // With the field 480 wide these shapes would ask for heights of 30,720 and 960,000, so they
    // render only if the height is limited.
    struct { int w, h; } cases[] = {{16, 1024}, {2, 4000}};
    for (auto c : cases) {
        makeHost(c.w, c.h);
        drawDisc(0.0f, 0.0f, 1e6f);  // opaque white: a person everywhere
        ShowPhysics effect;
        FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h)};
        ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
        EXPECT_TRUE(frame(effect, 0.0)) << c.w << "x" << c.h;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.w << "x" << c.h;
        const std::vector<float> px = output();
        // The index picks the third channel of the centre pixel. The picture is opaque everywhere,
        // so the mask must be too.
        EXPECT_GT(px[4 * ((c.h / 2) * c.w + c.w / 2) + 2], 0.5f) << "mask at the centre, " << c.w << "x" << c.h;
        host_.reset();
        effect.DeInitGL();
    }
}

TEST_F(FramePipeline, HostTimesAndBeatsThatAreNotFiniteAreIgnored) {
    makeHost(32, 18);
    ShowEchoes effect;
    FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A bad time counts as no time passing. The ring still fills in the first frame, the frame at
    // infinity captures nothing, and 0.4 s is measured as if it had not happened, so 0.8 is
    // captured as usual.
    struct { double t; float bpm, phase; uint8_t input; float newest; } frames[] = {
        {nan, 120.0f, 0.0f, 51, 0.2f},       // the very first frame: the ring fills at the last good time
        {0.2, float(inf), float(nan), 153, 0.6f},
        {inf, 120.0f, 0.5f, 255, 0.6f},      // no step: nothing captured
        {0.4, 120.0f, 0.6f, 204, 0.8f},
    };
    for (auto f : frames) {
        const uint8_t px[4] = {f.input, 0, 0, 255};
        host_->setInput(1, 1, px);
        // Bad values are still answered with success. The fixture's own frame function is not used
        // here because it would drop this result.
        EXPECT_EQ(effect.SetTime(f.t), ffgl::kSuccess);
        EXPECT_EQ(effect.SetBeatInfo(f.bpm, f.phase), ffgl::kSuccess);
        ASSERT_TRUE(host_->process(effect));
        const std::vector<float> shown = output();
        EXPECT_NEAR(shown[4 * (9 * 32 + 16)], f.newest, 0.01) << "at " << f.t;
    }
    effect.DeInitGL();
}

}  // namespace
