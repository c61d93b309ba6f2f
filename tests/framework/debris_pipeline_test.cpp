// Whole frames with debris: a disc that moves across a small viewport or stands still, drawn by
// an effect that shows its input; the pieces are read back from the state textures.
#include "GLTest.h"
#include "HostFrame.h"
#include "framework/FXBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Material options.
enum Option { None = 0, Auto = 1, Fragment = 2, Water = 5, Viscous = 6, Digital = 11 };

// Shows its input. With its own Motion_Sens control it has no motion analysis.
class ShowInput : public FXBase {
public:
    // The word inertia in the shader's closing comment has an effect: a text that names it does
    // without the generic inertia, so the picture is the plain input. Shaders passed in by the
    // tests end the same way.
    explicit ShowInput(bool ownMotion = false,
                       const std::string& code = "void main() { fragColor = texture( inputTexture, i_uv ); } // no inertia\n") {
        // Has to come before SetupFX, which looks at the controls present to decide whether to add
        // the motion group.
        if (ownMotion) AddRange("Motion_Sens", 0.5f, 0.0f, 1.0f);
        SetupFX(code, false, 7, 0);
    }
    // The name must be one the effect has; an unknown one gives a null pointer here.
    void set(const char* name, float value) { GetParam(name)->setValue(value); }
    using FXBase::DebrisParticles;
};

// The part of a piece's state the tests look at, unpacked by DebrisFrames::pieces. Positions are
// fractions of the frame, with y pointing up, and spawned is above 0.5 just after the frame in
// which the piece was born.
struct Piece {
    float x, y, vx, vy, life, spawned;
};

// Runs an effect through a simulated host. A test calls start once for each effect, then disc and
// frame, or moving for both, and reads back output() or pieces(); it ends with DeInitGL while the
// fixture still stands.
class DebrisFrames : public orvtest::GLTest {
protected:
    static constexpr int kW = 160, kH = 90;
    static constexpr float kRadius = 20.0f;

    void SetUp() override {
        GLTest::SetUp();
        // A 32-bit float target, so values above 1, NaN and infinity reach the checks instead of
        // being clamped or rounded away.
        host_ = std::make_unique<orvtest::HostFrame>(kW, kH, GL_RGBA32F);
    }
    void TearDown() override {
        // Released before the base class tears down, the reverse of SetUp.
        host_.reset();
        GLTest::TearDown();
    }
    // GL set-up, then the Material option and the Debris amount.
    void start(ShowInput& effect, int material = None, float amount = 1.0f) {
        FFGLViewportStruct viewport{0, 0, kW, kH};
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
        effect.set("Material", static_cast<float>(material));
        effect.set("Debris", amount);
    }
    // A white disc on a transparent background, premultiplied.
    void disc(float cx, float cy) {
        // Starts as transparent black. A pixel whose centre lies inside the radius gets 255 in all
        // four channels, so the edge is hard, with no partly covered pixels.
        std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < kRadius)
                    for (int c = 0; c < 4; ++c) px[(static_cast<size_t>(y) * kW + x) * 4 + c] = 255;
        host_->setInput(kW, kH, px.data());
    }
    void frame(ShowInput& effect) {
        // Time advances by 1/60 s a frame. The counter runs on through the whole test, so a second
        // effect in the same test starts at a later time, not at 0.
        effect.SetTime(frames_++ / 60.0);
        ASSERT_TRUE(host_->process(effect));
        EXPECT_TRUE(host_->keptFramebufferAndViewport());
    }
    // Frames with the disc moving right by `speed` pixels a frame, starting left of centre.
    void moving(ShowInput& effect, int frames, float speed = 4.0f) {
        for (int f = 0; f < frames; ++f) {
            // moved_ carries over between calls, so a second call goes on where the first stopped:
            // after 8 frames at speed 4 the next centre is 72. The disc last drawn is at moved_ -
            // 1, which is what the tests use to find its centre again. Changing the speed between
            // calls would make the disc jump.
            disc(40.0f + speed * static_cast<float>(moved_++), 45.0f);
            frame(effect);
        }
    }
    std::vector<float> output() { return orvtest::readTextureFloat(host_->texture(), kW, kH); }
    // The state is one row of 96 texels, a texel for each piece, spread over several textures.
    // Texture 0 holds position and velocity, the first channel of texture 1 the life, and the
    // third channel of texture 2 the spawned mark.
    static std::vector<Piece> pieces(ShowInput& effect) {
        const auto s0 = orvtest::readTextureFloat(effect.DebrisParticles().stateTexture(0), 96, 1);
        const auto s1 = orvtest::readTextureFloat(effect.DebrisParticles().stateTexture(1), 96, 1);
        const auto s2 = orvtest::readTextureFloat(effect.DebrisParticles().stateTexture(2), 96, 1);
        std::vector<Piece> out;
        for (int i = 0; i < 96; ++i)
            out.push_back({s0[4 * i], s0[4 * i + 1], s0[4 * i + 2], s0[4 * i + 3], s1[4 * i], s2[4 * i + 2]});
        return out;
    }
    static int alive(const std::vector<Piece>& pieces) {
        int n = 0;
        // A life of 0 or less is dead, and so is NaN, for which the comparison is false.
        for (const Piece& p : pieces) n += p.life > 0.0f;
        return n;
    }

    std::unique_ptr<orvtest::HostFrame> host_;
    // Kept apart because frames with a still disc advance the time but not the position.
    int frames_ = 0, moved_ = 0;
};

TEST_F(DebrisFrames, WithoutAMaterialOrAmountTheFrameIsDrawnTheNormalWay) {
    // Places the amount at which debris starts between 0.001, still off, and 0.01, on.
    struct Case {
        const char* name;
        int material;
        float amount;
        bool debris;
    } cases[] = {
        {"None at full Debris", None, 1.0f, false},
        {"Fragment at Debris 0", Fragment, 0.0f, false},
        {"Fragment at Debris 0.001", Fragment, 0.001f, false},
        {"Fragment at Debris 0.01", Fragment, 0.01f, true},
    };
    disc(60.0f, 45.0f);
    // The reference picture: Material None, and two frames like each case below, so both have the
    // same history behind them.
    ShowInput plain;
    start(plain);
    frame(plain);
    frame(plain);
    const auto normal = output();
    plain.DeInitGL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowInput effect;
        start(effect, c.material, c.amount);
        frame(effect);
        frame(effect);
        if (!c.debris) {
            // Compared without tolerance: with debris off the picture must be the same to the last
            // bit, not merely similar.
            EXPECT_EQ(output(), normal);
        }
        // The counter advances only in frames that simulate debris.
        EXPECT_EQ(effect.DebrisParticles().frames(), c.debris ? 2u : 0u);
        effect.DeInitGL();
    }
}

TEST_F(DebrisFrames, AMovingDiscShedsPiecesFromItsOutlineThatFlyWithIt) {
    ShowInput effect;
    start(effect, Fragment);
    int born = 0;
    double vx = 0.0;
    // One frame at a time, because the spawned mark has to be read right after the frame that set
    // it.
    for (int f = 0; f < 10; ++f) {
        moving(effect, 1);
        const float cx = 40.0f + 4.0f * static_cast<float>(moved_ - 1);
        for (const Piece& p : pieces(effect)) {
            if (p.spawned < 0.5f) continue;
            ++born;
            vx += p.vx;
            // Back to pixels, measured from the disc's centre in this same frame. With a radius of
            // 20, births are accepted from 10 to 24 pixels out, which leaves room for both the
            // thickness of the outline and the first step of flight.
            const float fromCentre = std::hypot(p.x * kW - cx, p.y * kH - 45.0f);
            EXPECT_GT(fromCentre, kRadius - 10.0f) << "frame " << f;
            EXPECT_LT(fromCentre, kRadius + 4.0f) << "frame " << f;
        }
    }
    EXPECT_GT(born, 10);
    // The disc moves right, so the mean x velocity at birth must be clearly positive. The max
    // avoids dividing by zero, since a failed check of the count above does not end the test.
    EXPECT_GT(vx / std::max(born, 1), 0.05);
    EXPECT_GT(alive(pieces(effect)), 5);
    effect.DeInitGL();
}

TEST_F(DebrisFrames, AStillDiscShedsNothingButDripsFromItsUnderside) {
    struct Case {
        const char* name;
        int material;
        bool motionAnalysis;
        bool drips;
    } cases[] = {
        {"Fragment", Fragment, false, false},
        {"Water", Water, false, true},
        {"Viscous", Viscous, false, true},
        {"Water where the motion history shows no motion", Water, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An effect with its own Motion_Sens has no motion analysis, hence the negation.
        ShowInput effect(!c.motionAnalysis);
        start(effect, c.material);
        // Set once, so all eight frames see the same input.
        disc(80.0f, 50.0f);
        int drips = 0;
        for (int f = 0; f < 8; ++f) {
            frame(effect);
            for (const Piece& p : pieces(effect)) {
                if (p.spawned < 0.5f) continue;
                ++drips;
                EXPECT_TRUE(c.drips);
                // Drips inherit no sideways speed and start straight down at 0.05.
                EXPECT_EQ(p.vx, 0.0f);
                EXPECT_FLOAT_EQ(p.vy, -0.05f);
                // Row 0 is at the bottom, so the underside means small y: here below 50 - 6 = 44.
                EXPECT_LT(p.y * kH, 50.0f - 0.3f * kRadius);  // the underside
            }
        }
        if (c.drips) {
            EXPECT_GT(drips, 3);
        }
        effect.DeInitGL();
    }
}

TEST_F(DebrisFrames, DebrisStopsAndResumesWithThePiecesKept) {
    ShowInput effect;
    start(effect, Fragment);
    moving(effect, 8);
    const auto before = pieces(effect);
    ASSERT_GT(alive(before), 3);
    const std::uint64_t counted = effect.DebrisParticles().frames();

    // For each control, the value that stops debris and the one that starts it again. Material
    // goes from Fragment to None and back, Debris from 1 to 0 and back.
    struct Off {
        const char* control;
        float off, on;
    } offs[] = {{"Material", None, Fragment}, {"Debris", 0.0f, 1.0f}};
    for (const Off& off : offs) {
        SCOPED_TRACE(off.control);
        effect.set(off.control, off.off);
        // The disc keeps moving while debris is off, so a simulation that still ran would change
        // the pieces. They must be exactly equal.
        moving(effect, 2);
        const auto during = pieces(effect);
        for (int i = 0; i < 96; ++i) {
            EXPECT_EQ(during[i].x, before[i].x);
            EXPECT_EQ(during[i].life, before[i].life);
        }
        EXPECT_EQ(effect.DebrisParticles().frames(), counted);
        effect.set(off.control, off.on);
    }

    effect.set("Material", Fragment);
    effect.set("Debris", 1.0f);
    effect.set("Collide", 0.0f);  // nothing but time moves the pieces on
    moving(effect, 1);
    // Only the resumed frame is added; the four frames spent switched off are not caught up on.
    EXPECT_EQ(effect.DebrisParticles().frames(), counted + 1);
    const auto after = pieces(effect);
    // Counts pieces that were alive and have simply aged. One reborn in the same slot with a
    // longer life is not counted, and those with 0.1 or less left are passed over because they may
    // run out in this frame. The allowance of two has to cover them as well.
    int carriedOn = 0;
    for (int i = 0; i < 96; ++i)
        if (before[i].life > 0.1f && after[i].life > 0.0f && after[i].life < before[i].life) ++carriedOn;
    EXPECT_GE(carriedOn, alive(before) - 2);  // a few may leave the frame
    effect.DeInitGL();
}

TEST_F(DebrisFrames, EveryMaterialDrawsValidPremultipliedColourAroundTheDisc) {
    // Pieces shed as fragments, then drawn as every material in turn: a new material takes over
    // the pieces in flight.
    ShowInput effect;
    start(effect, Fragment);
    moving(effect, 6, 5.0f);
    for (int material = Auto; material <= Digital; ++material) {
        SCOPED_TRACE("Material option " + std::to_string(material));
        effect.set("Material", static_cast<float>(material));
        moving(effect, 1, 5.0f);
        const auto px = output();
        const float cx = 40.0f + 5.0f * static_cast<float>(moved_ - 1);
        int drawn = 0;  // pixels away from the disc and its trail
        for (size_t i = 0; i < px.size(); i += 4) {
            const float a = px[i + 3];
            // Asserted for every pixel, so the first bad one ends the test with its index instead
            // of thousands of messages.
            ASSERT_TRUE(std::isfinite(a) && a >= 0.0f && a <= 1.0f) << "pixel " << i / 4 << " alpha " << a;
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(std::isfinite(px[i + c]) && px[i + c] >= 0.0f && px[i + c] <= a)
                    << "pixel " << i / 4 << " channel " << c << " = " << px[i + c] << " alpha " << a;
            // Centre of the pixel from its index: i = 644 is pixel 161, column 1 of row 1, so
            // (1.5, 1.5).
            const float x = static_cast<float>(i / 4 % kW) + 0.5f, y = static_cast<float>(i / 4 / kW) + 0.5f;
            // The band the disc has passed through, within 23 pixels of its path and left of its
            // centre. It is left out so that remains of the disc itself are not taken for pieces;
            // the input is transparent everywhere else.
            const bool trail = std::abs(y - 45.0f) < kRadius + 3.0f && x < cx;
            drawn += a > 0.05f && std::hypot(x - cx, y - 45.0f) > kRadius + 4.0f && !trail;
        }
        EXPECT_GT(drawn, 0);
    }
    effect.DeInitGL();
}

TEST_F(DebrisFrames, TheMainPassDrawsIntoTheCaptureAtTheInternalSize) {
    // Render_Scale option 1 is Full and 3 is 50%. The shader writes resolution divided by the
    // viewport, so a main pass of 80 by 45 pixels shows 0.5 in red and green.
    struct Case {
        int renderScale;
        float shown;
    } cases[] = {{1, 1.0f}, {3, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderScale);
        ShowInput effect(false, "void main() { fragColor = vec4( resolution / vec2( 160.0, 90.0 ), 0.25, 1.0 ); } // inertia\n");
        start(effect, Fragment);
        effect.set("Render_Scale", static_cast<float>(c.renderScale));
        disc(80.0f, 45.0f);
        frame(effect);
        // Shows that the frame took the debris path, without which the sizes below would say
        // nothing about the capture.
        EXPECT_EQ(effect.DebrisParticles().frames(), 1u);
        const auto px = output();
        // The first pixel, the one at column 80 of row 45, and the last: the smaller picture has
        // to fill the whole viewport, not just a corner of it.
        for (size_t pixel : {size_t(0), size_t(kW * kH / 2 + kW / 2), size_t(kW * kH - 1)}) {
            EXPECT_NEAR(px[pixel * 4], c.shown, 0.01f);
            EXPECT_NEAR(px[pixel * 4 + 1], c.shown, 0.01f);
            EXPECT_NEAR(px[pixel * 4 + 2], 0.25f, 0.01f);
        }
        effect.DeInitGL();
    }
}

TEST_F(DebrisFrames, AFloatInputHoldingNaNAndInfinityNeverReachesTheOutputOrThePieces) {
    // The moving disc as a float picture with poisoned columns it passes through: NaN, +inf and
    // -inf in turn, in every channel.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float poison[] = {nan, inf, -inf};
    auto poisoned = [&](float cx) {
        std::vector<float> px(static_cast<size_t>(kW) * kH * 4, 0.0f);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                float* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
                // Columns 70 to 75 hold the poison in every frame. The disc's centre runs from 30
                // to 82, so its right edge reaches them after about six frames, and pieces are
                // shed before, during and after the contact.
                if (x >= 70 && x < 76) {
                    // The kind changes with column, row and channel: pixel (70, 0) holds inf,
                    // -inf, NaN, inf. Neighbouring texels therefore differ, and filtering meets
                    // mixtures such as inf with -inf.
                    for (int c = 0; c < 4; ++c) p[c] = poison[(x + y + c) % 3];
                } else if (std::hypot(x + 0.5f - cx, y + 0.5f - 45.0f) < kRadius) {
                    for (int c = 0; c < 4; ++c) p[c] = 1.0f;
                }
            }
        return px;
    };
    // Shows its input, and magenta wherever the field, motion or physics texture it samples
    // holds a value that is not finite.
    ShowInput effect(false,
                     "bool bad( vec4 v ) { return any( isnan( v ) ) || any( isinf( v ) ); }\n"
                     "void main() {\n"
                     "    bool b = bad( texture( maskField, i_uv ) ) || bad( texture( motionField, i_uv ) ) ||\n"
                     "             bad( texture( physField, i_uv ) );\n"
                     "    fragColor = b ? vec4( 1.0, 0.0, 1.0, 1.0 ) : texture( inputTexture, i_uv );\n"
                     "} // no inertia\n");
    start(effect, Fragment);
    effect.set("Scope", 1.0f);  // the performer, from the input's alpha
    int everAlive = 0;
    for (int f = 0; f < 14; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const float cx = 30.0f + 4.0f * static_cast<float>(f);
        // Uploaded as floats, since a byte picture cannot hold NaN or infinity.
        host_->setInputFloat(kW, kH, poisoned(cx).data());
        frame(effect);
        const auto px = output();
        int shown = 0, badField = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(px[i + c])) << "pixel " << i / 4 << " channel " << c;
            shown += px[i + 3] > 0.5f;
            // Green tells the warning colour from the white disc, which is also high in red and
            // blue.
            badField += px[i] > 0.9f && px[i + 1] < 0.1f && px[i + 2] > 0.9f;
        }
        // The whole disc covers about 1250 pixels, so 300 leaves room for the columns cut out of
        // it but fails on a blank frame.
        EXPECT_GT(shown, 300) << "the disc is shown";
        EXPECT_EQ(badField, 0) << "pixels whose analysis fields are not finite";
        for (const Piece& p : pieces(effect))
            for (float v : {p.x, p.y, p.vx, p.vy, p.life}) ASSERT_TRUE(std::isfinite(v));
        everAlive = std::max(everAlive, alive(pieces(effect)));
    }
    // Without a live piece in some frame, the finite checks on the pieces would pass without
    // having tested a running simulation.
    EXPECT_GT(everAlive, 0) << "debris ran";
    effect.DeInitGL();
}

TEST_F(DebrisFrames, APieceWhoseStateIsNotFiniteDiesInsteadOfCoveringTheFrame) {
    // A NaN position passes every cull and kill test; such a piece would be drawn over every
    // pixel for the rest of its life.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The texture is an index into stateTexture. For texture 0 the value goes into the x velocity,
    // for the others into the first channel.
    struct Case {
        const char* what;
        int texture;
        float value;
    } cases[] = {{"NaN position", 0, nan}, {"infinite velocity", 0, inf}, {"NaN size", 2, nan}, {"NaN depth", 3, nan}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moved_ = 0;  // the disc starts left of centre again
        ShowInput effect;
        start(effect, Fragment);
        moving(effect, 5, 5.0f);
        const auto before = pieces(effect);
        ASSERT_GT(alive(before), 0);
        // Every live piece poisoned in the newest state.
        const GLuint state = effect.DebrisParticles().stateTexture(c.texture);
        // Read back whole and changed only where a piece is alive, so dead slots and the other
        // channels are written back with the values they had.
        auto texels = orvtest::readTextureFloat(state, 96, 1);
        for (int i = 0; i < 96; ++i)
            if (before[static_cast<size_t>(i)].life > 0.0f) texels[4 * i + (c.texture == 0 ? 2 : 0)] = c.value;
        // The NaN case spoils the x position as well as the velocity; the infinite one leaves the
        // position finite.
        if (c.texture == 0)
            for (int i = 0; i < 96; ++i)
                if (before[static_cast<size_t>(i)].life > 0.0f && std::isnan(c.value)) texels[4 * i] = c.value;
        glBindTexture(GL_TEXTURE_2D, state);
        // Overwrites the texels in place, so the effect's own texture object stays valid and the
        // next frame starts from the spoiled state.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 96, 1, GL_RGBA, GL_FLOAT, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);

        // A single frame has to be enough: the state and the picture read next must already be
        // finite.
        moving(effect, 1, 5.0f);
        for (const Piece& p : pieces(effect))
            for (float v : {p.x, p.y, p.vx, p.vy, p.life}) ASSERT_TRUE(std::isfinite(v));
        const auto px = output();
        int shown = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(px[i + k])) << "pixel " << i / 4;
            shown += px[i + 3] > 0.5f;
        }
        EXPECT_GT(shown, 300) << "the disc is shown, not covered or blanked";
        effect.DeInitGL();
    }
}

TEST_F(DebrisFrames, TheCleanHookDeletesTheDebrisObjectsAndASecondSetUpStartsAfresh) {
    ShowInput effect;
    start(effect, Fragment);
    moving(effect, 4);
    // Collected before the clean-up, because stateTexture gives 0 afterwards and the old names
    // could no longer be checked.
    std::vector<GLuint> names;
    for (int k = 0; k < 4; ++k) names.push_back(effect.DebrisParticles().stateTexture(k));
    names.push_back(effect.DebrisParticles().atlasTexture());
    effect.DeInitGL();
    // glIsTexture is false for a name that has been deleted, so this covers the four state
    // textures and the atlas.
    for (GLuint name : names) EXPECT_FALSE(glIsTexture(name)) << name;
    EXPECT_EQ(effect.DebrisParticles().stateTexture(0), 0u);

    FFGLViewportStruct viewport{0, 0, kW, kH};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);  // the controls keep their values
    moving(effect, 1);
    // 1 and not 5: the four frames from before the clean-up are forgotten along with the pieces.
    EXPECT_EQ(effect.DebrisParticles().frames(), 1u);
    effect.DeInitGL();
}

}  // namespace
