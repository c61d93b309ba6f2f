// The assembled programs compile and link on the GL context, and the shared shader library gives
// the values its functions promise when rendered and read back.
#include "GLTest.h"
#include "TestEffects.h"

#include "ffgl/GlProgram.h"
#include "ffgl/Log.h"
#include "ffgl/RenderTarget.h"
#include "ffgl/ScreenQuad.h"
#include "framework/ShaderAssembly.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Collects the log text between two clears. It is global because the log callback is a plain
// function pointer that receives nothing but the text.
std::string g_log;
void FFGL_CALL collectLog(const char* text) { g_log += text; }

struct Vec4 {
    float x, y, z, w;
};

// Rounds down like GLSL fract, so negative input also lands in 0 to 1: fractf(-2.25) is 0.75. The
// hash references need this for their negative arguments.
float fractf(float v) { return v - std::floor(v); }

// CPU references of the header's hashes, in single precision like the GPU.
float hash11(float p) {
    // The order of the steps matters, since each one reads the p just written. For 3.7, p goes
    // from 0.3815 to about 12.86, then to twice its square, about 330.75, and the fraction
    // returned is about 0.755. Rounding errors grow with these numbers, which is why the hash
    // probes get a wide tolerance.
    p = fractf(p * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return fractf(p);
}
float hash21(float x, float y) {
    // Three lanes are filled from two inputs, with x used twice.
    float q0 = fractf(x * 0.1031f), q1 = fractf(y * 0.1031f), q2 = fractf(x * 0.1031f);
    // The sum pairs each lane with the next one and must be complete before any lane changes,
    // because all three get the same d added.
    float d = q0 * (q1 + 33.33f) + q1 * (q2 + 33.33f) + q2 * (q0 + 33.33f);
    q0 += d, q1 += d, q2 += d;
    return fractf((q0 + q1) * q2);
}
Vec4 hash22and32(float x, float y) {  // (hash22.x, hash22.y, hash32.x, hash32.z)
    // Each lane has its own factor, so the first and third differ although both start from x.
    float a0 = fractf(x * 0.1031f), a1 = fractf(y * 0.1030f), a2 = fractf(x * 0.0973f);
    // Both hashes start from the same lanes. The copy is taken before a0 to a2 change, because the
    // second hash mixes them in another order.
    float b0 = a0, b1 = a1, b2 = a2;
    float d = a0 * (a1 + 33.33f) + a1 * (a2 + 33.33f) + a2 * (a0 + 33.33f);
    a0 += d, a1 += d, a2 += d;
    // Unlike d above, this sum pairs the first two lanes with each other and the third with
    // itself. Mixing up the two orders would give plausible but wrong references.
    float e = b0 * (b1 + 33.33f) + b1 * (b0 + 33.33f) + b2 * (b2 + 33.33f);
    b0 += e, b1 += e, b2 += e;
    // The last two results are the x and z of hash32. The caller finds them in the z and w of the
    // Vec4, so the probe compares hash32(...).xz with h32.z and h32.w.
    return {fractf((a0 + a1) * a2), fractf((a0 + a2) * a1), fractf((b0 + b1) * b2), fractf((b1 + b2) * b0)};
}

// Carries the common controls, so every program gets their uniform declarations from the kit.
struct ControlsHost : FXBase {
    // The effect text is empty because the tests use this object only for BuildFragmentText and
    // pass in the program text themselves.
    ControlsHost() { SetupFX("void main() {}", false, 0, 0); }
};

// Renders small one-row pictures and reads them back. A test compiles into program_ with makeProbe
// or makeMain, puts its inputs on the texture units fixed there, sets the remaining uniforms and
// calls draw, which returns four floats per pixel. The quad and the log capture last for one test.
class ShaderLibraryGL : public orvtest::GLTest {
protected:
    void SetUp() override {
        // The base class goes first, because creating the quad needs the GL context.
        GLTest::SetUp();
        g_log.clear();
        ffgl::setLogCallback(collectLog);
        ASSERT_TRUE(quad_.create());
    }
    void TearDown() override {
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // These are the units that makeProbe and makeMain assign to samplers. A sampler on a new
        // unit has to be added here too, or its binding stays on the context after the test.
        for (int unit : {0, 1, 4, 5, 6, 8, 9, 10, 11, 12, 15}) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
        program_.release();
        target_.release();
        quad_.release();
        // The callback is removed after the GL objects are released, so messages from their
        // release are still collected. The base class comes last because the deletions need the
        // context.
        ffgl::setLogCallback(nullptr);
        GLTest::TearDown();
    }

    // The plugin completes the fragment text, so each text has to go with the plugin whose
    // uniforms it uses. A failure records the collected log and returns false, leaving it to the
    // caller whether to stop. The log is cleared first so that it holds this program's messages
    // only.
    bool compile(ffgl::GlProgram& program, const ffglqs::Plugin& plugin, const std::string& text, const char* label) {
        g_log.clear();
        bool ok = program.compile(ffglqs::Plugin::VertexShaderText(), plugin.BuildFragmentText(text), label);
        if (!ok) ADD_FAILURE() << g_log;
        return ok;
    }

    // The new texture stays bound to the given unit, and unit 0 is active again on return. The
    // name is recorded for TearDown, so callers must not delete it.
    GLuint texture1x1(GLenum format, const float rgba[4], int unit) {
        GLuint t = 0;
        glGenTextures(1, &t);
        textures_.push_back(t);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, format, 1, 1, 0, GL_RGBA, GL_FLOAT, rgba);
        // The default minifying filter wants mipmaps. With level 0 alone the texture would be
        // incomplete and would not deliver its texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture(GL_TEXTURE0);
        return t;
    }

    // Compiles the probe code as a main program with every flag off and fixes its samplers.
    bool makeProbe(const std::string& code) {
        if (!compile(program_, host_, fx::assembleMainText(code, fx::AssemblyFlags{}), "probe")) return false;
        glUseProgram(program_.id());
        program_.set("maxUV", 1.0f, 1.0f);
        // Being a uniform, probeZero is unknown to the GLSL compiler. Expressions that contain it
        // have to be worked out on the GPU and cannot be folded into constants.
        program_.set("probeZero", 0.0f);
        program_.set("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
        program_.set("inputTexture", 0);
        program_.set("maskField", 1);
        // echoTex0 to echoTex3 read units 9 to 12. The tests must pass the same numbers to
        // texture1x1, as for every sampler set here.
        for (int i = 0; i < 4; ++i) program_.set(("echoTex" + std::to_string(i)).c_str(), 9 + i);
        program_.set("preTex", 4);
        program_.set("stateTex", 8);
        return true;
    }

    // Compiles an effect's main program as SetupFX assembled it and fixes its samplers.
    bool makeMain(const ffglqs::Plugin& effect, const std::string& text) {
        if (!compile(program_, effect, text, "main")) return false;
        glUseProgram(program_.id());
        program_.set("maxUV", 1.0f, 1.0f);
        program_.set("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
        program_.set("inputTexture", 0);
        program_.set("maskField", 1);
        // physField, revealField and inertiaField matter only to the wrapper main, so makeProbe
        // leaves them out. In return, the echo, pre and state textures are not assigned here.
        program_.set("physField", 5);
        program_.set("revealField", 6);
        program_.set("inertiaField", 15);
        return true;
    }

    // Draws the probe over `width` pixels of one row and reads them back as floats.
    std::vector<float> draw(int width) {
        // The target is kept while the width stays the same, so a loop over cases draws into one
        // target. The height is always 1 and needs no check.
        if (!target_.ready() || target_.width() != width) {
            target_.release();
            // Float storage keeps results outside 0 to 1, such as -99.66 or 40, which a normalised
            // format would clamp.
            EXPECT_TRUE(target_.create(width, 1, GL_RGBA32F));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
        glViewport(0, 0, width, 1);
        glUseProgram(program_.id());
        // The resolution follows the width, so it is set on every draw and not together with the
        // fixed uniforms.
        program_.set("resolution", static_cast<float>(width), 1.0f);
        quad_.draw();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return orvtest::readTextureFloat(target_.texture(), width, 1);
    }

    ControlsHost host_;
    ffgl::GlProgram program_;
    ffgl::RenderTarget target_;
    ffgl::ScreenQuad quad_;
    std::vector<GLuint> textures_;
};

// The effects are declared before the table and outlive it, since the table holds references to
// them. Each text is compiled with the effect that produced it.
TEST_F(ShaderLibraryGL, EveryAssembledProgramCompilesAndLinks) {
    fxtest::FullEffect full;
    fxtest::FullEffect flat(fxtest::kFullEffectCode, false, 0, 2);
    fxtest::OwnMotionEffect own;
    fxtest::FaceTexts face;
    struct Program {
        const char* label;
        const ffglqs::Plugin& plugin;
        std::string text;
    };
    const Program programs[] = {
        {"full main", full, full.FragmentShader()},   {"full pre", full, full.preText()},
        {"full state", full, full.stateText()},       {"main without 3D", flat, flat.FragmentShader()},
        {"own motion main", own, own.FragmentShader()}, {"face main", face, face.FragmentShader()},
        {"face pre", face, face.preText()},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.label);
        // A fresh program for each text, so that nothing carries over from the one before.
        ffgl::GlProgram program;
        EXPECT_TRUE(compile(program, p.plugin, p.text, p.label));
        program.release();
    }
}

TEST_F(ShaderLibraryGL, ACompileErrorReachesTheHostLog) {
    ffgl::GlProgram program;
    g_log.clear();
    // Calls the program directly, because the fixture's compile would report the wanted error as a
    // test failure.
    EXPECT_FALSE(program.compile(ffglqs::Plugin::VertexShaderText(),
                                 host_.BuildFragmentText(fx::assembleMainText("void main() { undefinedCall(); }", {})),
                                 "broken"));
    // The log has to name both the label given to compile and the unknown function, so that a
    // reader can tell which program broke and where.
    EXPECT_NE(g_log.find("broken"), std::string::npos);
    EXPECT_NE(g_log.find("undefinedCall"), std::string::npos) << g_log;
}

// One expression and its expected value, compared channel by channel. A tolerance of 0 asks for
// the exact value.
struct Probe {
    const char* expression;  // GLSL vec4, written as effect code (the substitution applies)
    Vec4 expected;
    float tolerance;
};

TEST_F(ShaderLibraryGL, LibraryFunctionsGiveTheirPromisedValues) {
    const Vec4 h22 = hash22and32(1.5f, 7.25f);
    const Vec4 h32 = hash22and32(-4.5f, 12.0f);
    // The safe logarithms are expected to treat zero and negative input as 1e-30, which gives
    // about -69.08 for log and -99.66 for log2.
    const float lnTiny = std::log(1e-30f), log2Tiny = std::log2(1e-30f);
    // Some values worked out: smoothstep( 1.0, 0.0, 0.25 ) has t = 0.75 and gives 0.5625 * 1.5 =
    // 0.84375, and with equal edges it acts as a step. grad4 has three equal spans, so 1/6 lies
    // halfway between the first two colours. In over, the lower layer is weighted by 1 - 0.5, so
    // green is 0.4 * 0.5 = 0.2 and alpha 0.5 + 0.8 * 0.5 = 0.9.
    const std::vector<Probe> probes = {
        // safe math on the effect's own calls, "pow (" with a blank included
        {"vec4( pow( probeZero - 2.0, 2.0 ), sqrt( probeZero - 1.0 ), atan( probeZero, probeZero ), pow (probeZero + 2.0, 3.0) )",
         {0, 0, 0, 8}, 1e-5f},
        {"vec4( normalize( vec3( probeZero ) ), length( normalize( vec2( probeZero ) ) ) + length( normalize( vec4( probeZero ) ) ) )",
         {0, 0, 1, 0}, 1e-6f},
        {"vec4( normalize( vec3( probeZero + 3.0, 4.0, 0.0 ) ), atan( probeZero + 1.0, 1.0 ) )", {0.6f, 0.8f, 0, 0.785398f}, 1e-5f},
        {"vec4( smoothstep( 0.5, 0.5, probeZero + 0.4 ), smoothstep( 0.5, 0.5, probeZero + 0.5 ), smoothstep( 1.0, 0.0, probeZero + 0.25 ), smoothstep( 0.0, 1.0, probeZero + 0.25 ) )",
         {0, 1, 0.84375f, 0.15625f}, 1e-5f},
        {"vec4( smoothstep( vec2( 0.5, 1.0 ), vec2( 0.5, 0.0 ), vec2( probeZero + 0.5, 0.25 ) ), smoothstep( 0.0, 1.0, vec2( probeZero + 0.5, 2.0 ) ) )",
         {1, 0.84375f, 0.5f, 1}, 1e-5f},
        {"vec4( log( probeZero - 1.0 ), log2( probeZero ), log2( probeZero + 8.0 ), log( vec3( probeZero + 1.0 ) ).x )",
         {lnTiny, log2Tiny, 3, 0}, 1e-3f},
        {"vec4( inversesqrt( probeZero + 4.0 ), sqrt( vec3( probeZero + 9.0, -4.0, 16.0 ) ) )", {0.5f, 3, 0, 4}, 1e-5f},
        // premultiplied output
        {"safePM( vec4( 2.0, 0.5, 0.5, 0.5 ) + probeZero )", {0.5f, 0.5f, 0.5f, 0.5f}, 1e-6f},
        {"safePM( vec4( probeZero / probeZero, 0.5, 0.5, 1.0 ) )", {0, 0, 0, 0}, 0},
        {"safePM( vec4( 0.5, 1.0 / probeZero, 0.5, 1.0 ) )", {0, 0, 0, 0}, 0},
        {"safePM( vec4( -0.2, 0.3, 0.9, 0.6 ) + probeZero )", {0, 0.3f, 0.6f, 0.6f}, 1e-6f},
        {"outPM( vec3( 2.0, 0.5, -1.0 ), probeZero + 1.5 )", {1, 0.5f, 0, 1}, 1e-6f},
        {"over( vec4( 0.2, 0.0, 0.0, 0.5 ), vec4( 0.0, 0.4, 0.0, 0.8 ) + probeZero )", {0.2f, 0.2f, 0, 0.9f}, 1e-6f},
        // colour maps
        {"vec4( grad4( probeZero - 1.0, vec3( 1, 0, 0 ), vec3( 0, 1, 0 ), vec3( 0, 0, 1 ), vec3( 1 ) ), 1.0 )", {1, 0, 0, 1}, 1e-6f},
        {"vec4( grad4( probeZero + 1.0 / 6.0, vec3( 1, 0, 0 ), vec3( 0, 1, 0 ), vec3( 0, 0, 1 ), vec3( 1 ) ), 1.0 )", {0.5f, 0.5f, 0, 1}, 1e-5f},
        {"vec4( grad4( probeZero + 0.5, vec3( 1, 0, 0 ), vec3( 0, 1, 0 ), vec3( 0, 0, 1 ), vec3( 1 ) ), 1.0 )", {0, 0.5f, 0.5f, 1}, 1e-5f},
        {"vec4( grad4( probeZero + 2.0, vec3( 1, 0, 0 ), vec3( 0, 1, 0 ), vec3( 0, 0, 1 ), vec3( 1 ) ), 1.0 )", {1, 1, 1, 1}, 1e-6f},
        {"vec4( hex( 0xFF8000 + int( probeZero ) ), 1.0 )", {1, 128 / 255.0f, 0, 1}, 1e-6f},
        {"vec4( hex( 0x123456 + int( probeZero ) ), 1.0 )", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}, 1e-6f},
        // hashes and noise
        {"vec4( hash11( probeZero + 3.7 ), hash11( probeZero - 2.25 ), hash21( vec2( 1.5, 7.25 ) + probeZero ), hash21( vec2( 0.3, 0.7 ) + probeZero ) )",
         {hash11(3.7f), hash11(-2.25f), hash21(1.5f, 7.25f), hash21(0.3f, 0.7f)}, 5e-3f},
        {"vec4( hash22( vec2( 1.5, 7.25 ) + probeZero ), hash32( vec2( -4.5, 12.0 ) + probeZero ).xz )", {h22.x, h22.y, h32.z, h32.w}, 5e-3f},
        {"vec4( vnoise( vec2( 3.0, 5.0 ) + probeZero ) - hash21( vec2( 3.0, 5.0 ) ), rot2( PI / 2.0 ) * vec2( 1.0 + probeZero, 0.0 ), TAU / PI )",
         {0, 0, 1, 2}, 1e-5f},
        // coordinates on the probe row (one pixel high)
        {"vec4( ASPECT() - resolution.x, PX(), toP( vec2( 0.5, 0.25 ) + probeZero ) / vec2( resolution.x, 1.0 ) )",
         {0, 1, 0.5f, 0.25f}, 1e-5f},
        {"vec4( toUV( toP( vec2( 0.3, 0.6 ) + probeZero ) ), 0.0, 1.0 )", {0.3f, 0.6f, 0, 1}, 1e-5f},
        // framework textures: echoTex3 stands in for every index past 2
        {"vec4( preCell( vec2( 0.6, 0.5 ) ).r, preCell( vec2( 1.0 + probeZero, 0.5 ) ).r, preCell( vec2( -1.0 ) ).r, stateCell( vec2( 0.3, 2.0 ) ).r )",
         {3, 4, 1, 20}, 1e-6f},
        {"vec4( stateAt( vec2( 0.5 ) + probeZero ).r, preAt( vec2( 0.375, 0.5 ) ).r, stateCell( vec2( 0.99 ) ).r, 0.0 )",
         {25, 2, 40, 0}, 1e-4f},
        {"vec4( echoAt( 0, vec2( 0.5 ) ).r, echoAt( 2, vec2( 0.5 ) ).r, echoAt( 3, vec2( 0.5 ) ).r, echoAt( 7 + int( probeZero ), vec2( 0.5 ) ).r )",
         {0.1f, 0.3f, 0.4f, 0.4f}, 1e-6f},
        // relief lighting leaves a flat, full field unchanged, and darkens where the body is thin
        {"vec4( vol3D( vec3( 0.2, 0.5, 0.8 ), vec2( 0.5 ), 1.0 + probeZero ), 1.0 )", {0.2f, 0.5f, 0.8f, 1}, 1e-5f},
        {"vec4( vol3DPM( vec4( 0.1, 0.25, 0.4, 0.5 ), vec2( 0.5 ), 1.0 + probeZero ) )", {0.1f, 0.25f, 0.4f, 0.5f}, 1e-5f},
    };
    // Pixel k of the row evaluates probe k.
    std::string code = "uniform float probeZero;\nvec4 probe( int k )\n{\n";
    // All expressions go into one function, so a single compile and a single draw cover the whole
    // table. The text passes through assembleMainText, which applies the safe-math substitution to
    // them.
    for (size_t k = 0; k < probes.size(); ++k)
        code += "    if ( k == " + std::to_string(k) + " ) return " + probes[k].expression + ";\n";
    // gl_FragCoord.x is k + 0.5 at pixel k, and int() cuts it to k. The final return only serves
    // an index without a probe.
    code += "    return vec4( -1.0 );\n}\nvoid main() { fragColor = probe( int( gl_FragCoord.x ) ); }\n";
    ASSERT_TRUE(makeProbe(code));

    const float flatField[4] = {1, 1, 1, 0.5f};
    texture1x1(GL_RGBA32F, flatField, 1);
    for (int i = 0; i < 4; ++i) {
        // The four echoes hold 0.1, 0.2, 0.3 and 0.4 in red, so the value read tells which texture
        // was sampled.
        const float echo[4] = {0.1f * (i + 1), 0, 0, 1};
        texture1x1(GL_RGBA32F, echo, 9 + i);
    }
    // Cell tables of four texels in a row: preTex 1, 2, 3, 4 and stateTex 10, 20, 30, 40.
    for (auto [unit, scale] : {std::pair{4, 1.0f}, std::pair{8, 10.0f}}) {
        // Four RGBA texels of which only red is filled: floats 0, 4, 8 and 12.
        float row[16] = {};
        for (int i = 0; i < 4; ++i) row[i * 4] = scale * (i + 1);
        // Called for a name that TearDown will delete. It uploads only the first texel, and the
        // upload below replaces that with the full row of four.
        GLuint t = texture1x1(GL_RGBA32F, row, unit);
        // texture1x1 has made unit 0 active again, so the right unit must be selected before the
        // row is uploaded.
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 1, 0, GL_RGBA, GL_FLOAT, row);
        // Linear filtering separates the two ways of reading. stateAt at 0.5 lies between the
        // texels 20 and 30 and gives 25, while preCell at 0.6 has to give the whole cell: 0.6 * 4
        // = 2.4, cell 2, value 3.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glActiveTexture(GL_TEXTURE0);
    }
    std::vector<float> pixels = draw(static_cast<int>(probes.size()));
    for (size_t k = 0; k < probes.size(); ++k) {
        SCOPED_TRACE(probes[k].expression);
        const float* got = &pixels[k * 4];
        const Vec4& e = probes[k].expected;
        // A NaN fails EXPECT_NEAR at any tolerance, so the safePM probes that are fed NaN or
        // infinity also prove that the result is finite.
        EXPECT_NEAR(got[0], e.x, probes[k].tolerance);
        EXPECT_NEAR(got[1], e.y, probes[k].tolerance);
        EXPECT_NEAR(got[2], e.z, probes[k].tolerance);
        EXPECT_NEAR(got[3], e.w, probes[k].tolerance);
    }
}

TEST_F(ShaderLibraryGL, MaskAtHonoursScopeAndMaskSource) {
    // pixel 0: maskAt; pixel 1: the luma of the straight input colour
    ASSERT_TRUE(makeProbe("void main() { fragColor = gl_FragCoord.x < 1.0 ? vec4( maskAt( vec2( 0.5 ) ) ) : "
                          "vec4( luma( srcRGB( vec2( 0.5 ) ) ) ); }\n"));
    const float person[4] = {0.15f, 0.25f, 0.1f, 0.5f};  // straight (0.3, 0.5, 0.2), alpha 0.5
    const float clear[4] = {0, 0, 0, 0};
    GLuint input = texture1x1(GL_RGBA32F, person, 0);
    // About 0.406, worked out from the straight colour. The premultiplied one would give half of
    // that.
    const float luma = 0.299f * 0.3f + 0.587f * 0.5f + 0.114f * 0.2f;
    // The GLSL smoothstep on the CPU, for edges a < b.
    auto smooth = [](float a, float b, float x) {
        float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    };
    struct Case {
        const char* mode;
        float scope, maskSource, lumaKey;
        const float* input;
        float mask;
    };
    // Scope and Mask_Source are floats that act as switches: 0.4 counts as 0 and 0.6 as 1. With
    // the key at 0.4 the ramp runs from 0.36 to 0.44, so a luma of 0.406 gives t = 0.575 and a
    // mask of about 0.61. On a transparent input, a ramp centred on key 0 would give 0.5, so the
    // expected 0 shows that empty pixels are masked out separately.
    const Case cases[] = {
        {"full frame ignores the source", 0.0f, 1.0f, 0.9f, person, 1.0f},
        {"full frame on a transparent input", 0.4f, 0.0f, 0.12f, clear, 1.0f},
        {"alpha", 1.0f, 0.0f, 0.12f, person, 0.5f},
        {"alpha, source rounded down", 1.0f, 0.4f, 0.12f, person, 0.5f},
        {"luma key", 1.0f, 1.0f, 0.4f, person, smooth(0.36f, 0.44f, luma)},
        {"luma key, source rounded up", 1.0f, 0.6f, 0.4f, person, smooth(0.36f, 0.44f, luma)},
        {"luma key well below", 1.0f, 1.0f, 0.12f, person, 1.0f},
        {"luma key on a transparent input", 1.0f, 1.0f, 0.0f, clear, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input);
        // Overwrites the one texel and keeps the texture, so the binding on unit 0 stays valid
        // from case to case.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, c.input);
        glUseProgram(program_.id());
        program_.set("Scope", c.scope);
        program_.set("Mask_Source", c.maskSource);
        program_.set("Luma_Key", c.lumaKey);
        std::vector<float> pixels = draw(2);
        EXPECT_NEAR(pixels[0], c.mask, 1e-4f);
        // Compares pointers, which is enough to tell the two arrays apart. The transparent input
        // has no straight colour whose luma could be checked.
        if (c.input == person) {
            EXPECT_NEAR(pixels[4], luma, 1e-5f);
        }
    }
}

TEST_F(ShaderLibraryGL, ReliefLightingChangesColourOnlyWhereTheBodyIsShaped) {
    ASSERT_TRUE(makeProbe("void main() { fragColor = vec4( vol3D( vec3( 0.2, 0.5, 0.8 ), vec2( 0.5 ), "
                          "gl_FragCoord.x < 1.0 ? 0.0 : 1.0 ), 1.0 ); }\n"));
    const float thin[4] = {1, 1, 0.5f, 0.5f};  // inside the mask, but near the outline
    texture1x1(GL_RGBA32F, thin, 1);
    // Pixel 0 has the lighting amount 0 and pixel 1 the amount 1, both over the same thin field.
    std::vector<float> pixels = draw(2);
    EXPECT_NEAR(pixels[0], 0.2f, 1e-6f);  // amount 0: unchanged
    // This is 0.55 + 0.45 * smoothstep( 0, 0.6, 0.5 ). With t = 0.8333 the smoothstep is 0.9259
    // and the factor 0.9667, so red falls from 0.2 to about 0.1933. A field of one texel has no
    // slope, which leaves this darkening as the only change.
    float ao = 0.55f + 0.45f * (0.5f / 0.6f) * (0.5f / 0.6f) * (3 - 2 * (0.5f / 0.6f));
    EXPECT_NEAR(pixels[4], 0.2f * ao, 1e-4f);
    EXPECT_NEAR(pixels[5], 0.5f * ao, 1e-4f);
    EXPECT_NEAR(pixels[6], 0.8f * ao, 1e-4f);
}

// The wrapper main around an effect that shows how far its reads were displaced.
struct DisplacementEffect : FXBase {
    DisplacementEffect() {
        // The i_uv in this text becomes fxUV during assembly, so the colour is the displacement
        // times 100: a read moved by -0.01 shows as -1. The text names neither bodyVel nor
        // inertia, which keeps the generic inertia on.
        SetupFX("void main() { fragColor = vec4( ( i_uv - fxUV0 ) * 100.0, 0.0, 1.0 ); }\n", true, 0, 0);
    }
    using ffglqs::Plugin::FragmentShader;
};

TEST_F(ShaderLibraryGL, WrapperMainDisplacesRelightsAndRevealsAsAsked) {
    DisplacementEffect effect;
    // The cases below only mean something if all three features are compiled in, so the defines
    // are checked before anything is drawn.
    ASSERT_EQ(effect.FragmentShader().rfind("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n"
                                            "#define FX_MOTION_REVEAL 1\n", 0),
              0u);
    ASSERT_TRUE(makeMain(effect, effect.FragmentShader()));
    const float input[4] = {0.4f, 0.2f, 0.6f, 1.0f};
    const float flatField[4] = {1, 1, 1, 0.5f};
    const float still[4] = {0, 0, 0, 0};
    texture1x1(GL_RGBA32F, input, 0);
    texture1x1(GL_RGBA32F, flatField, 1);
    texture1x1(GL_RGBA32F, still, 5);   // physField, updated per case
    texture1x1(GL_RGBA32F, still, 15);  // inertiaField, updated per case
    texture1x1(GL_RGBA32F, still, 6);  // no motion anywhere

    // springX goes into the blue channel of physField and prefilteredX into the red channel of
    // inertiaField. The fields from inertiaPre to motion are uniforms.
    struct Case {
        const char* name;
        float springX, prefilteredX, inertiaPre, inertia, studio, motionMode, motion;
        Vec4 expected;
    };
    // With t = 0.7143 this is about 0.80. The wrapper main applies the same ramp to the length of
    // the displacement.
    const float ramp = [] {  // smoothstep(0.0015, 0.005, 0.004)
        float t = (0.004f - 0.0015f) / 0.0035f;
        return t * t * (3 - 2 * t);
    }();
    // A spring of 0.01 reads at -0.01 and shows as -1; 0.05 is cut to 0.02 and shows as -2; 0.001
    // lies below the ramp and shows 0. The prefiltered case also sets the spring to 0.05, so its
    // result of about -0.32 proves that the other field was read. The effect is black without
    // displacement, so the Motion rows show purely the share of the input.
    const Case cases[] = {
        {"inertia 0 reads undisplaced", 0.01f, 0, 0, 0.0f, 0, 0, 1, {0, 0, 0, 1}},
        {"spring displacement, nine taps", 0.01f, 0, 0, 1.0f, 0, 0, 1, {-1, 0, 0, 1}},
        {"displacement scaled by Inertia", 0.01f, 0, 0, 2.0f, 0, 0, 1, {-2, 0, 0, 1}},
        {"limited to 0.02", 0.05f, 0, 0, 1.0f, 0, 0, 1, {-2, 0, 0, 1}},
        {"a body at rest does not move", 0.001f, 0, 0, 1.0f, 0, 0, 1, {0, 0, 0, 1}},
        {"prefiltered field for big outputs", 0.05f, 0.004f, 1, 1.0f, 0, 0, 1, {-0.4f * ramp, 0, 0, 1}},
        {"Studio_3D at 0.001 passes the effect", 0, 0, 0, 1.0f, 0.001f, 0, 1, {0, 0, 0, 1}},
        {"motion reveal off whatever Motion says", 0, 0, 0, 1.0f, 0, 0, 1, {0, 0, 0, 1}},
        {"Motion 0.5 on a still pixel: half input", 0, 0, 0, 1.0f, 0, 1, 0.5f, {0.2f, 0.1f, 0.3f, 1}},
        {"Motion 1 on a still pixel: the input", 0, 0, 0, 1.0f, 0, 1, 1.0f, {0.4f, 0.2f, 0.6f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float spring[4] = {0, 0, c.springX, 0};
        const float low[4] = {c.prefilteredX, 0, 0, 0};
        // glTexSubImage2D writes to the texture bound to the active unit, so units 5 and 15 are
        // selected in turn and unit 0 is restored afterwards.
        glActiveTexture(GL_TEXTURE5);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, spring);
        glActiveTexture(GL_TEXTURE15);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, low);
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(program_.id());
        program_.set("fxInertiaPre", c.inertiaPre);
        program_.set("Inertia", c.inertia);
        program_.set("Studio_3D", c.studio);
        program_.set("Motion_Mode", c.motionMode);
        program_.set("Motion", c.motion);
        std::vector<float> pixels = draw(4);
        // Index 4 is the red of the second pixel. The inputs are single texels, so one pixel of
        // the row is enough.
        EXPECT_NEAR(pixels[4], c.expected.x, 1e-3f);
        EXPECT_NEAR(pixels[5], c.expected.y, 1e-3f);
        EXPECT_NEAR(pixels[6], c.expected.z, 1e-3f);
        EXPECT_NEAR(pixels[7], c.expected.w, 1e-3f);
    }

    // With Studio_3D up the relief lighting takes over the picture.
    glUseProgram(program_.id());
    // The last case leaves Motion_Mode and Motion at 1, which would show the input. With both
    // Inertia and Motion_Mode at 0 the effect itself is black, so any colour measured below comes
    // from the relief lighting.
    program_.set("Inertia", 0.0f);
    program_.set("Motion_Mode", 0.0f);
    program_.set("Studio_3D", 1.0f);
    std::vector<float> lit = draw(4);
    EXPECT_GT(std::fabs(lit[4]) + std::fabs(lit[5]) + std::fabs(lit[6]), 0.01f);
}

}  // namespace
