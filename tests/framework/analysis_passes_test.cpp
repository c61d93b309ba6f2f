// The analysis programs drawn on known inputs and read back texel by texel.
#include "GLTest.h"
#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "ffgl/ScreenQuad.h"
#include "fx_passes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Four floats in the order of GL_RGBA, so a texel can be appended to an upload buffer and rebuilt
// from a readback without reordering.
struct Texel {
    float r, g, b, a;
};

// Fixture that owns the GL objects the tests create: a test asks for textures and programs, draws,
// and gets plain texels back, leaving the deletion to TearDown.
class AnalysisPasses : public orvtest::GLTest {
protected:
    // The base class goes first because creating the quad needs a GL context. A failed ASSERT here
    // makes GoogleTest skip the test body, while TearDown still runs.
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(quad_.create());
    }
    // The reverse of SetUp: the GL objects are deleted before the base class's own TearDown, since
    // deleting them needs the context to be current.
    void TearDown() override {
        quad_.release();
        for (auto& t : textures_) glDeleteTextures(1, &t);
        for (auto& p : programs_) p->release();
        for (auto& t : targets_) t->release();
        GLTest::TearDown();
    }

    // Builds an input from a function of the texel position. Rows go in from y = 0 upwards, which
    // GL places at v = 0, so at(x, y) corresponds to index y * w + x in the results of draw.
    GLuint texture(int w, int h, const std::function<Texel(int, int)>& at) {
        std::vector<float> data;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Texel t = at(x, y);
                data.insert(data.end(), {t.r, t.g, t.b, t.a});
            }
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // A 32-bit float format keeps negative, infinite and NaN inputs as given; a normalised
        // 8-bit one would clamp them and round values such as 0.55.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, data.data());
        // Without this the default minifying filter expects mipmaps, and a texture with one level
        // would be incomplete. Nearest sampling also hands the shader the exact values at texel
        // centres.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        textures_.push_back(id);
        return id;
    }
    // Compiles the fragment source with the shared analysis vertex shader and leaves the program
    // in use, ready for its uniforms. The reference stays good when later calls grow programs_,
    // because the vector moves only the pointers.
    ffgl::GlProgram& program(std::string_view fragment) {
        programs_.push_back(std::make_unique<ffgl::GlProgram>());
        EXPECT_TRUE(programs_.back()->compile(fx_passes::analysis_vert_glsl(), fragment, "test"));
        glUseProgram(programs_.back()->id());
        return *programs_.back();
    }
    // Draws the program in use into new float targets, one per fragment output (at locations
    // 0, 1, ...), and returns their texels.
    std::vector<std::vector<Texel>> drawOutputs(int w, int h, std::vector<GLuint> units, int outputs) {
        // The position in units is the texture unit, so a test must set each sampler uniform to
        // the index of its texture in this list.
        for (size_t i = 0; i < units.size(); ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, units[i]);
        }
        std::vector<ffgl::RenderTarget*> made;
        for (int i = 0; i < outputs; ++i) {
            targets_.push_back(std::make_unique<ffgl::RenderTarget>());
            made.push_back(targets_.back().get());
            EXPECT_TRUE(made.back()->create(w, h, GL_RGBA32F));
        }
        // A framebuffer made just for this draw, because the textures of several targets have to
        // be attached to it side by side.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        std::vector<GLenum> buffers;
        for (int i = 0; i < outputs; ++i) {
            buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
            glFramebufferTexture2D(GL_FRAMEBUFFER, buffers.back(), GL_TEXTURE_2D, made[i]->texture(), 0);
        }
        // A new framebuffer object writes only to colour attachment 0 until told otherwise;
        // without this call a second output, such as that of the physics pass, would be lost.
        glDrawBuffers(outputs, buffers.data());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // The viewport matches the target, so each texel gets one fragment at its centre.
        glViewport(0, 0, w, h);
        quad_.draw();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // Clears the units so that a later draw with fewer inputs cannot sample leftovers, then
        // makes unit 0 active again, where texture() does its binding.
        for (size_t i = 0; i < units.size(); ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        // No program stays in use after a draw. A test that draws again with the same one must
        // call glUseProgram before it sets uniforms, as the blur test does.
        glUseProgram(0);
        std::vector<std::vector<Texel>> all;
        for (ffgl::RenderTarget* target : made) {
            auto raw = orvtest::readTextureFloat(target->texture(), w, h);
            std::vector<Texel> out(static_cast<size_t>(w) * h);
            for (size_t i = 0; i < out.size(); ++i) out[i] = {raw[i * 4], raw[i * 4 + 1], raw[i * 4 + 2], raw[i * 4 + 3]};
            all.push_back(std::move(out));
        }
        return all;
    }
    std::vector<Texel> draw(int w, int h, std::vector<GLuint> units) { return drawOutputs(w, h, std::move(units), 1)[0]; }

    ffgl::ScreenQuad quad_;
    std::vector<GLuint> textures_;
    // Held by pointer so that the references and raw pointers handed out earlier survive a
    // reallocation of the vector; the same goes for targets_.
    std::vector<std::unique_ptr<ffgl::GlProgram>> programs_;
    std::vector<std::unique_ptr<ffgl::RenderTarget>> targets_;
};

// A grey of the given luma, premultiplied by alpha.
Texel grey(float luma, float alpha) { return {luma * alpha, luma * alpha, luma * alpha, alpha}; }

// Covers the three mask modes: 0 takes alpha, 1 keys on luma, 2 is the full frame. The luma cases
// bracket the key of 0.12 by 0.04 on each side. The last case stores 0.3 * 0.5 = 0.15 in its
// colour channels, so the pass has to divide by alpha to see the luma of 0.3.
TEST_F(AnalysisPasses, MaskFollowsAlphaLumaKeyOrTheFullFrame) {
    struct Case {
        const char* what;
        Texel input;
        float mode;
        float mask;
    } cases[] = {
        {"opaque, alpha mode", grey(0.5f, 1.0f), 0, 1.0f},
        {"half alpha, alpha mode", grey(0.5f, 0.5f), 0, 0.5f},
        {"transparent, full frame", grey(0.0f, 0.0f), 2, 1.0f},
        {"luma 0.08, key 0.12", grey(0.08f, 1.0f), 1, 0.0f},
        {"luma 0.16, key 0.12", grey(0.16f, 1.0f), 1, 1.0f},
        {"luma 0.12 sits mid-edge", grey(0.12f, 1.0f), 1, 0.5f},
        {"bright but transparent, luma key", {0.9f, 0.9f, 0.9f, 0.0f}, 1, 0.0f},
        {"straight luma of half-alpha grey", grey(0.3f, 0.5f), 1, 1.0f},
    };
    for (const auto& c : cases) {
        GLuint input = texture(8, 8, [&](int, int) { return c.input; });
        auto& mask = program(fx_passes::mask_frag_glsl());
        mask.set("inputTexture", 0);
        mask.set("maxUV", 1.0f, 1.0f);
        mask.set("fieldTexel", 1.0f / 8, 1.0f / 8);
        mask.set("maskMode", c.mode);
        mask.set("lumaKey", 0.12f);
        auto out = draw(8, 8, {input});
        // Index 27 is texel (3, 3), away from the borders of the 8 x 8 target.
        EXPECT_NEAR(out[27].r, c.mask, 1e-3) << c.what;
        // The input is grey, so r / a is its straight luma. Near zero alpha the quotient has no
        // meaning and counts as 0: the case with colour 0.9 and alpha 0 must give 0 in both
        // channels.
        const float straightLuma = c.input.a > 1e-4f ? c.input.r / c.input.a : 0.0f;
        EXPECT_NEAR(out[27].a, straightLuma * c.input.a, 1e-3) << c.what;
    }
}

TEST_F(AnalysisPasses, MaskSamplesOnlyTheVisiblePartOfALargerTexture) {
    // 8 x 8 picture in a 16 x 16 texture whose unused part is opaque: maxUV keeps it out.
    GLuint input = texture(16, 16, [](int x, int y) { return x < 8 && y < 8 ? grey(0.5f, 0.0f) : grey(1.0f, 1.0f); });
    // inputTexture is not set here: a sampler uniform starts at 0 after linking, and unit 0 is
    // where the only input is bound.
    auto& mask = program(fx_passes::mask_frag_glsl());
    mask.set("maxUV", 0.5f, 0.5f);
    mask.set("fieldTexel", 1.0f / 8, 1.0f / 8);
    mask.set("maskMode", 0.0f);
    auto out = draw(8, 8, {input});
    // The four corners. Texels 7, 56 and 63 lie against the opaque unused part, so a sample that
    // strayed past maxUV would lift their mask above 0.
    for (int i : {0, 7, 56, 63}) EXPECT_NEAR(out[i].r, 0.0f, 1e-3) << i;
}

TEST_F(AnalysisPasses, BlurIsASeparableGaussianAcrossAnEdge) {
    const int w = 64, h = 8;
    // Only r (mask) and a (luma) carry data; g and b start at 0, so whatever they hold later comes
    // from the blur passes: the small blur in g, the wide one in b.
    GLuint raw = texture(w, h, [](int x, int) { return Texel{x < w / 2 ? 1.0f : 0.0f, 0, 0, 0.25f}; });
    auto& blur = program(fx_passes::blur_frag_glsl());
    blur.set("src", 0);
    blur.set("dir", 1.0f / w, 0.0f);
    blur.set("passIndex", 0.0f);
    auto horizontal = draw(w, h, {raw});
    // Feeds the result of the horizontal pass back as the input of the vertical one, unchanged.
    GLuint half = texture(w, h, [&](int x, int y) {
        const Texel& t = horizontal[static_cast<size_t>(y) * w + x];
        return t;
    });
    glUseProgram(blur.id());
    blur.set("dir", 0.0f, 1.0f / h);
    blur.set("passIndex", 1.0f);
    auto field = draw(w, h, {half});

    // A middle row. The picture does not vary with y, so the vertical pass should leave the
    // horizontal profile as it was.
    const Texel* row = &field[4 * w];
    EXPECT_FLOAT_EQ(row[10].r, 1.0f);   // mask and luma pass through
    EXPECT_FLOAT_EQ(row[10].a, 0.25f);
    // The edge sits between texels 31 and 32: both blurs are 0.5 across it, symmetric.
    EXPECT_NEAR(row[31].g + row[32].g, 1.0f, 1e-3);
    EXPECT_NEAR(row[31].b + row[32].b, 1.0f, 1e-3);
    // The centre of texel 31 is half a texel inside the edge. A Gaussian with a sigma of 2 texels
    // gives 0.5 + 0.5 * erf(0.177), about 0.599, there.
    EXPECT_NEAR(row[31].g, 0.5f + 0.5f * std::erf(0.5f / (2.0f * std::sqrt(2.0f))), 0.01);
    // Monotonic fall from inside to outside; the wide blur reaches further than the small one.
    for (int x = 20; x < 44; ++x) {
        // The small slack absorbs rounding where the profile is flat.
        EXPECT_GE(row[x].g + 1e-5f, row[x + 1].g) << x;
        EXPECT_GE(row[x].b + 1e-5f, row[x + 1].b) << x;
    }
    EXPECT_NEAR(row[24].g, 1.0f, 1e-3);  // 8 texels in: small blur is settled
    EXPECT_LT(row[24].b, 0.99f);         // the wide blur is not
    EXPECT_NEAR(row[0].b, 1.0f, 0.05);   // at the border the edge texel repeats
}

TEST_F(AnalysisPasses, FieldSmoothingBlendsSmallChangesAndPassesBigOnes) {
    // amin is the least share of the new frame that gets in. With 0.28 a step from 0.5 to 0.55
    // gives 0.5 + 0.05 * 0.28 = 0.514; with 1 the current value passes whole. When warm is 0 the
    // previous texture must not count at all.
    struct Case { const char* what; float cur, prev, amin, warm, out; } cases[] = {
        {"small change at Edge_Smooth 0.8, 60 fps", 0.55f, 0.5f, 0.28f, 1, 0.5f + 0.05f * 0.28f},
        {"big change passes at once", 1.0f, 0.0f, 0.28f, 1, 1.0f},
        {"cold history passes the current frame", 0.55f, 0.5f, 0.28f, 0, 0.55f},
        {"Edge_Smooth 0", 0.55f, 0.5f, 1.0f, 1, 0.55f},
    };
    for (const auto& c : cases) {
        GLuint cur = texture(4, 4, [&](int, int) { return Texel{c.cur, c.cur, c.cur, c.cur}; });
        GLuint prev = texture(4, 4, [&](int, int) { return Texel{c.prev, c.prev, c.prev, c.prev}; });
        auto& p = program(fx_passes::field_temporal_frag_glsl());
        p.set("curTex", 0);
        p.set("prevTex", 1);
        p.set("amin", c.amin);
        p.set("warm", c.warm);
        auto out = draw(4, 4, {cur, prev});
        EXPECT_NEAR(out[5].r, c.out, 1e-4) << c.what;
        EXPECT_NEAR(out[5].a, c.out, 1e-4) << c.what;
    }
}

TEST_F(AnalysisPasses, StabilisingFollowsAPerformerLeavingAtOnceAndDampsFlicker) {
    // The colours are premultiplied and both frames share a straight grey of 0.5, so only alpha
    // changes. A drop from 1 to 0 must pass at once, although amin is 0.28.
    struct Case { const char* what; Texel cur, prev; float amin, warm; float alpha; } cases[] = {
        {"steps out of frame", grey(0.5f, 0.0f), grey(0.5f, 1.0f), 0.28f, 1, 0.0f},
        {"flicker of 0.05", grey(0.5f, 0.55f), grey(0.5f, 0.5f), 0.28f, 1, 0.5f + 0.05f * 0.28f},
        {"Edge_Smooth 0", grey(0.5f, 0.55f), grey(0.5f, 0.5f), 1.0f, 1, 0.55f},
    };
    for (const auto& c : cases) {
        GLuint cur = texture(4, 4, [&](int, int) { return c.cur; });
        GLuint prev = texture(4, 4, [&](int, int) { return c.prev; });
        auto& p = program(fx_passes::stab_frag_glsl());
        p.set("inputTexture", 0);
        p.set("prevTex", 1);
        p.set("amin", c.amin);
        p.set("warm", c.warm);
        auto out = draw(4, 4, {cur, prev});
        EXPECT_NEAR(out[5].a, c.alpha, 1e-4) << c.what;
        // Colour has to be smoothed along with alpha: in the flicker case alpha is 0.514, so r
        // must be 0.257, or the edge would shift in brightness.
        EXPECT_NEAR(out[5].r, c.alpha * 0.5f, 1e-4) << c.what << ": straight colour kept";
    }
}

TEST_F(AnalysisPasses, RevealIgnoresALonePixelAndCountsABlock) {
    const int n = 16;
    GLuint prev = texture(n, n, [](int, int) { return grey(0.2f, 1.0f); });
    GLuint lone = texture(n, n, [](int x, int y) { return x == 8 && y == 8 ? grey(0.9f, 1.0f) : grey(0.2f, 1.0f); });
    GLuint block = texture(n, n, [](int x, int y) {
        // A 3 x 3 block centred on the same texel (8, 8) as the lone pixel, with the same
        // brightness, so the two cases differ only in area.
        return std::abs(x - 8) <= 1 && std::abs(y - 8) <= 1 ? grey(0.9f, 1.0f) : grey(0.2f, 1.0f);
    });
    GLuint history = texture(n, n, [](int x, int) { return Texel{x < 4 ? 1.0f : 0.0f, 0, 0, 1}; });
    for (GLuint cur : {lone, block}) {
        auto& p = program(fx_passes::reveal_frag_glsl());
        p.set("curTex", 0);
        p.set("prevTex", 1);
        p.set("histTex", 2);
        p.set("texel", 1.0f / n, 1.0f / n);
        // Comes to 0.074. The luma step of 0.7 is far above it, so the lone pixel is dropped for
        // standing alone and not for being too faint.
        p.set("thr", 0.14f - 0.11f * 0.6f);
        p.set("decay", 0.5f);
        p.set("warm", 1.0f);
        auto out = draw(n, n, {cur, prev, history});
        // g is the fresh reveal and r adds the trail. The history is empty around x = 8, so both
        // channels must agree there.
        EXPECT_NEAR(out[8 * n + 8].g, cur == lone ? 0.0f : 1.0f, 1e-4);
        EXPECT_NEAR(out[8 * n + 8].r, cur == lone ? 0.0f : 1.0f, 1e-4);
        // Trail: 0.5 x own + 0.125 x the four neighbours two pixels away, times decay.
        EXPECT_NEAR(out[8 * n + 3].r, (0.5f + 0.125f * 3) * 0.5f, 1e-4);
    }
}

TEST_F(AnalysisPasses, MotionHistoryDecaysAndNeverSticks) {
    // A still picture whose luma matches the stored one: no raw motion, the history fades.
    GLuint input = texture(8, 8, [](int, int) { return grey(0.4f, 1.0f); });
    // The stored state: r is the motion history, b the luma of the previous frame. The luma equals
    // the new picture's 0.4, which rules out fresh motion.
    GLuint prev = texture(8, 8, [](int, int) { return Texel{0.8f, 0.0f, 0.4f, 1.0f}; });
    auto& p = program(fx_passes::motion_frag_glsl());
    p.set("inputTexture", 0);
    p.set("prevTex", 1);
    p.set("maxUV", 1.0f, 1.0f);
    p.set("fieldTexel", 1.0f / 8, 1.0f / 8);
    p.set("sens", 0.5f);
    p.set("decay", 0.9f);
    p.set("warm", 1.0f);
    auto out = draw(8, 8, {input, prev});
    EXPECT_NEAR(out[27].g, 0.0f, 1e-5);
    // One frame of fading: 0.8 * 0.9 = 0.72.
    EXPECT_NEAR(out[27].r, 0.8f * 0.9f, 1e-4);
    // The current luma is written out again because the next frame compares against it.
    EXPECT_NEAR(out[27].b, 0.4f, 1e-4);

    // A luma change well past the threshold is full motion, but not while cold.
    GLuint changed = texture(8, 8, [](int, int) { return grey(0.9f, 1.0f); });
    for (float warm : {1.0f, 0.0f}) {
        auto& q = program(fx_passes::motion_frag_glsl());
        q.set("prevTex", 1);
        q.set("maxUV", 1.0f, 1.0f);
        q.set("fieldTexel", 1.0f / 8, 1.0f / 8);
        q.set("sens", 0.5f);
        q.set("decay", 0.9f);
        q.set("warm", warm);
        auto moved = draw(8, 8, {changed, prev});
        // The luma goes from 0.4 to 0.9. With warm at 1 that is full motion; with warm at 0 the
        // stored luma is not a real earlier frame, so the difference must count as none. The
        // expected value is therefore warm itself.
        EXPECT_NEAR(moved[27].g, warm, 1e-5);
    }
}

TEST_F(AnalysisPasses, PassesThatStoreStateNeverStoreAValueThatIsNotFinite) {
    // Every input texel NaN, +inf or -inf in turn: a stored NaN would spread to the neighbours
    // in later frames and stay for ever.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float poison[] = {nan, inf, -inf};
    auto poisoned = [&](int x, int y) {
        // Diagonal stripes of the three values, so that horizontal and vertical neighbours always
        // differ in kind and a filter meets mixtures such as inf with -inf, whose sum is NaN.
        const float v = poison[(x + y) % 3];
        return Texel{v, v, v, v};
    };
    struct Pass {
        const char* name;
        std::string_view source;
        std::vector<const char*> samplers;
        // Physics writes two targets, and both are checked.
        int outputs = 1;
    } passes[] = {
        {"mask", fx_passes::mask_frag_glsl(), {"inputTexture"}},
        {"stab", fx_passes::stab_frag_glsl(), {"inputTexture", "prevTex"}},
        {"motion", fx_passes::motion_frag_glsl(), {"inputTexture", "prevTex"}},
        {"field temporal", fx_passes::field_temporal_frag_glsl(), {"curTex", "prevTex"}},
        {"physics", fx_passes::physics_frag_glsl(), {"fieldTex", "physTex", "physVTex"}, 2},
    };
    for (const Pass& pass : passes) {
        auto& p = program(pass.source);
        std::vector<GLuint> units;
        for (size_t i = 0; i < pass.samplers.size(); ++i) {
            p.set(pass.samplers[i], static_cast<int>(i));
            units.push_back(texture(8, 8, poisoned));
        }
        // One list of values serves the whole table. warm is 1 so that the poisoned history takes
        // part instead of being passed over as cold.
        p.set("maxUV", 1.0f, 1.0f);
        p.set("fieldTexel", 1.0f / 8, 1.0f / 8);
        p.set("amin", 0.28f);
        p.set("warm", 1.0f);
        p.set("sens", 0.5f);
        p.set("decay", 0.9f);
        p.set("dt", 1.0f / 60);
        p.set("inertia", 1.0f);
        const auto outputs = drawOutputs(8, 8, units, pass.outputs);
        for (size_t o = 0; o < outputs.size(); ++o) {
            int notFinite = 0;
            // Counts bad channels instead of stopping at the first, so a failure tells how far the
            // damage reaches.
            for (const Texel& t : outputs[o])
                for (float v : {t.r, t.g, t.b, t.a}) notFinite += !std::isfinite(v);
            EXPECT_EQ(notFinite, 0) << pass.name << ", output " << o;
        }
    }
}

TEST_F(AnalysisPasses, InertiaPrefilterAveragesTheDisplacement) {
    // The displacement lies in b and a of the physics texture and comes out in r and g. Since the
    // field is uniform, its average is the value itself wherever the samples fall; weights that
    // did not add up to 1 would show as a scaled result.
    GLuint phys = texture(16, 16, [](int, int) { return Texel{0, 0, 0.01f, -0.02f}; });
    auto& p = program(fx_passes::inertia_frag_glsl());
    p.set("physTex", 0);
    p.set("aspYX", 9.0f / 16.0f);
    auto out = draw(16, 16, {phys});
    EXPECT_NEAR(out[100].r, 0.01f, 1e-6);
    EXPECT_NEAR(out[100].g, -0.02f, 1e-6);
    EXPECT_EQ(out[100].a, 1.0f);
}

}  // namespace
