// The built module driven as a host drives it: through plugMain only, on a headless GL context.
#include "GLTest.h"
#include "ModuleUnderTest.h"
#include "host/DefaultGLState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using orvtest::kFail;

TEST(ModuleIdentity, DescribesOneEffectOSBL) {
    orvtest::ModuleUnderTest module;
    ASSERT_TRUE(module.loaded());
    auto* info = static_cast<const PluginInfoStruct*>(module.call(0, 0u).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "OSBL");
    // The name is a fixed field of 16 bytes. Giving both strings their length makes the comparison
    // include the four zero bytes that pad the 12 letters, where a plain C string would stop at
    // the first zero.
    EXPECT_EQ(std::string(info->PluginName, 16), std::string("Orv Sablorne\0\0\0\0", 16));
    EXPECT_EQ(info->PluginType, 0u);
    auto* extended = static_cast<const PluginExtendedInfoStruct*>(module.call(13, 0u).PointerValue);
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 1u);
    EXPECT_EQ(extended->PluginMinorVersion, 0u);
    EXPECT_STREQ(extended->Description, "");
    EXPECT_STREQ(extended->About, "");
    EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
    EXPECT_EQ(module.call(10, 5u).UIntValue, 1u);
    EXPECT_EQ(module.call(10, 16u).UIntValue, 0u);
    EXPECT_EQ(module.call(1, 0u).UIntValue, kFail);
}

// All calls here leave out the instance argument, so the answers have to come from data that
// belongs to the module itself. Controls are looked up by name, which keeps the test independent
// of their order.
TEST(ModuleParameters, AnswerNamesKindsRangesElementsGroupsAndDisplayNamesBeforeAnInstance) {
    orvtest::ModuleUnderTest module;
    ASSERT_TRUE(module.loaded());
    // Despite its name this fetches either text: code 51 asks for the display name and code 50 for
    // the group. The buffer starts zeroed and the module is offered one byte less than its size,
    // so the text stays terminated even if only the letters are copied.
    auto displayName = [&](int index, uint32_t code) {
        char buffer[64] = {};
        GetStringStruct request{static_cast<uint32_t>(index), {buffer, sizeof buffer - 1}};
        EXPECT_EQ(module.call(code, &request).UIntValue, 0u);
        return std::string(buffer);
    };
    const int edge = module.paramIndex("Edge_Smooth");
    ASSERT_GE(edge, 0);
    EXPECT_EQ(displayName(edge, 51), "Edge Smooth");
    EXPECT_EQ(module.call(15, static_cast<uint32_t>(edge)).UIntValue, 10u);
    EXPECT_FLOAT_EQ(orvtest::asFloat(module.call(6, static_cast<uint32_t>(edge))), 0.8f);

    const int inertia = module.paramIndex("Inertia");
    // The range starts as 0..0, so a maximum of 2 can only have been written by the module.
    GetRangeStruct range{static_cast<uint32_t>(inertia), {0, 0}};
    EXPECT_EQ(module.call(41, &range).UIntValue, 0u);
    EXPECT_FLOAT_EQ(range.range.max, 2.0f);
    EXPECT_FLOAT_EQ(orvtest::asFloat(module.call(6, static_cast<uint32_t>(inertia))), 1.0f);  // own units, 0..2

    const int scale = module.paramIndex("Render_Scale");
    EXPECT_EQ(module.call(15, static_cast<uint32_t>(scale)).UIntValue, 11u);
    EXPECT_EQ(module.call(31, static_cast<uint32_t>(scale)).UIntValue, 4u);
    // Elements are numbered from 0, so 3 is the last of the four counted above.
    GetParameterElementStruct element{static_cast<uint32_t>(scale), 3};
    EXPECT_STREQ(static_cast<const char*>(module.call(35, &element).PointerValue), "50%");

    const int logo = module.paramIndex("Logo");
    EXPECT_EQ(module.call(15, static_cast<uint32_t>(logo)).UIntValue, 14u);
    EXPECT_EQ(module.call(43, static_cast<uint32_t>(logo)).UIntValue, 6u);
    // Extensions are counted from 0 as well: number 2 is the third of the six.
    GetFileExtensionStruct extension{static_cast<uint32_t>(logo), 2};
    EXPECT_STREQ(static_cast<const char*>(module.call(44, &extension).PointerValue), "jpeg");
    // A file control's default is text, so the same code that answers a float for the other
    // controls is read here through the pointer member.
    EXPECT_STREQ(static_cast<const char*>(module.call(6, static_cast<uint32_t>(logo)).PointerValue), "");
    EXPECT_EQ(displayName(logo, 50), "Logo");
    EXPECT_EQ(displayName(module.paramIndex("Logo_Opacity"), 51), "Logo Opacity");
    EXPECT_EQ(displayName(edge, 50), "");
}

// Keeps the textures and framebuffers a test creates and deletes them in TearDown, so they are
// released even when a failed ASSERT leaves the test body early. The viewport is saved as well,
// because hostFramebuffer changes it.
class ModuleHost : public orvtest::GLTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the first GL call here and torn down after the last
        // one.
        GLTest::SetUp();
        glGetIntegerv(GL_VIEWPORT, savedViewport_);
    }
    void TearDown() override {
        for (GLuint t : textures_) glDeleteTextures(1, &t);
        for (GLuint f : framebuffers_) glDeleteFramebuffers(1, &f);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
        GLTest::TearDown();
    }

    // A host framebuffer of the given size, bound with its viewport set.
    GLuint hostFramebuffer(int w, int h) {
        // makeTexture leaves no texture bound, so afterwards only the framebuffer binding and the
        // viewport differ, and those are the two values expectDefaultState is given to compare
        // with.
        GLuint texture = makeTexture(w, h, nullptr);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        framebuffers_.push_back(fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glViewport(0, 0, w, h);
        return fbo;
    }
    GLuint makeTexture(int w, int h, const void* pixels) {
        GLuint t = 0;
        glGenTextures(1, &t);
        textures_.push_back(t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // The default minifying filter needs mipmaps. These textures have a single level and would
        // be incomplete when sampled without this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        return t;
    }
    // Expects fbo to be bound and the viewport to cover w x h from the origin. Each difference is
    // reported as a failure of its own that names the preceding call, and the test carries on.
    void expectDefaultState(GLuint fbo, int w, int h, const char* after) {
        const GLint viewport[4] = {0, 0, w, h};
        for (const auto& s : headless::stateLeftChanged(fbo, viewport, GL_TRUE)) ADD_FAILURE() << after << ": " << s;
    }

    std::vector<GLuint> textures_, framebuffers_;
    GLint savedViewport_[4] = {0, 0, 0, 0};
};

// Checks a few known ranges without an instance, then walks the controls by index and sends each
// range control values inside, at and beyond its limits, reading them back both as a number and as
// display text.
TEST_F(ModuleHost, EveryRangeControlTravelsInItsOwnUnitsClampedToItsRange) {
    orvtest::ModuleUnderTest module;
    ASSERT_TRUE(module.loaded());
    const uint32_t count = module.call(4, 0u).UIntValue;
    // A refusal is also a number, which the loop below would otherwise take for the count of
    // controls.
    ASSERT_NE(count, kFail);

    // Controls whose range is not 0..1, as a host reads them before any instance.
    struct Known { const char* name; float min, max, defaultValue; } known[] = {
        {"Logo_Size", 0.1f, 4.0f, 1.0f}, {"Inertia", 0.0f, 2.0f, 1.0f}, {"Edge_Smooth", 0.0f, 1.0f, 0.8f}};
    for (const auto& k : known) {
        const int index = module.paramIndex(k.name);
        ASSERT_GE(index, 0) << k.name;
        GetRangeStruct range{static_cast<uint32_t>(index), {0, 0}};
        EXPECT_EQ(module.call(41, &range).UIntValue, 0u) << k.name;
        EXPECT_FLOAT_EQ(range.range.min, k.min) << k.name;
        EXPECT_FLOAT_EQ(range.range.max, k.max) << k.name;
        EXPECT_FLOAT_EQ(orvtest::asFloat(module.call(6, static_cast<uint32_t>(index))), k.defaultValue) << k.name;
    }

    GLuint fbo = hostFramebuffer(32, 18);
    FFGLViewportStruct viewport{0, 0, 32, 18};
    FFMixed created = module.call(18, &viewport);
    // Success and failure share one FFMixed: the failure number has to be ruled out before the
    // pointer is used as an instance.
    ASSERT_NE(created.UIntValue, kFail);
    void* instance = created.PointerValue;
    auto set = [&](uint32_t index, float value) {
        SetParameterStruct request{index, orvtest::floatArg(value)};
        return module.call(8, &request, instance).UIntValue;
    };
    auto get = [&](uint32_t index) { return orvtest::asFloat(module.call(9, index, instance)); };
    auto shown = [&](uint32_t index) {
        auto* text = static_cast<const char*>(module.call(7, index, instance).PointerValue);
        // A missing text becomes NaN, which is near no number, so the comparison below fails
        // instead of reading through a null pointer.
        return text ? std::strtof(text, nullptr) : std::numeric_limits<float>::quiet_NaN();
    };

    int ranges = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = module.call(15, i).UIntValue;
        const float defaultValue = orvtest::asFloat(module.call(6, i));
        if (type == 11) {  // options stay indices
            EXPECT_EQ(defaultValue, std::floor(defaultValue)) << i;
            // An option with four elements can have 3 as its highest default.
            EXPECT_LT(defaultValue, static_cast<float>(module.call(31, i).UIntValue)) << i;
            continue;
        }
        if (type != 10) continue;
        ++ranges;
        GetRangeStruct range{i, {0, 0}};
        ASSERT_EQ(module.call(41, &range).UIntValue, 0u) << i;
        const float lo = range.range.min, hi = range.range.max, span = hi - lo;
        ASSERT_LT(lo, hi) << i;
        EXPECT_GE(defaultValue, lo) << i;
        EXPECT_LE(defaultValue, hi) << i;
        EXPECT_FLOAT_EQ(get(i), defaultValue) << i;

        // A point inside the range that is neither a limit nor the centre: for 0..2 it is 0.75.
        const float middle = lo + 0.375f * span;
        // The rows run in order on one instance. For a range of 0..2, sending 4 holds 2 and
        // sending -2 holds 0. The NaN row expects the maximum only because the row before it left
        // that value, so it has to stay behind it.
        struct { float sent, held; } cases[] = {
            {hi, hi}, {lo, lo}, {middle, middle}, {hi + span, hi}, {lo - span, lo}, {1e30f, hi},
            {std::numeric_limits<float>::quiet_NaN(), hi},  // NaN keeps the value
        };
        for (const auto& c : cases) {
            EXPECT_EQ(set(i, c.sent), 0u) << i;
            EXPECT_FLOAT_EQ(get(i), c.held) << "parameter " << i << " set to " << c.sent;
            // The text may be rounded to two decimals, hence 0.005. Above 1 the tolerance grows
            // with the value, so 4 allows 0.02.
            EXPECT_NEAR(shown(i), c.held, 0.005f * std::max(1.0f, std::fabs(c.held))) << i;
        }
        EXPECT_EQ(set(i, defaultValue), 0u);
    }
    // Without this the test would pass if the loop had found no range controls to check.
    EXPECT_GT(ranges, 10);

    EXPECT_EQ(module.call(19, 0u, instance).UIntValue, 0u);
    expectDefaultState(fbo, 32, 18, "de-instantiate");
    EXPECT_EQ(module.call(2, 0u).UIntValue, 0u);
}

// A picture whose every pixel differs from its neighbours, in a texture allocated larger than it.
std::vector<unsigned char> pattern(int w, int h, int hw, int hh) {
    // Rows are hw pixels apart, not w, and the area outside the picture stays white, so sampling
    // past its edge brings in a colour that can be noticed.
    std::vector<unsigned char> texels(static_cast<size_t>(hw) * hh * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* t = &texels[(static_cast<size_t>(y) * hw + x) * 4];
            // The products wrap at 256: column 36 gives 252 and column 37 gives 3, so neighbours
            // still differ.
            t[0] = static_cast<unsigned char>(x * 7);
            t[1] = static_cast<unsigned char>(y * 5);
            t[2] = static_cast<unsigned char>((x ^ y) * 3);
            t[3] = 255;
        }
    return texels;
}

// Takes one instance through two frames, a resize, a frame at the new size, a frame without input
// and its removal. The GL state is compared after each of these steps and after creation.
TEST_F(ModuleHost, DrawsItsInputBackUnchangedAndHandsTheContextBackAfterEveryCall) {
    orvtest::ModuleUnderTest module;
    ASSERT_TRUE(module.loaded());
    std::vector<std::string> logged;
    module.setLog()([](const char* text) { std::fprintf(stderr, "[module] %s\n", text); });

    // A host asks about parameters before it opens an instance.
    uint32_t params = module.call(4, 0u).UIntValue;
    EXPECT_NE(params, kFail);
    EXPECT_EQ(module.call(34, 0u).UIntValue, 0u);

    // The picture fills only part of its texture: 1280 / 2048 = 0.625 of the width and 720 / 1024,
    // about 0.703, of the height. Sampling the full 0..1 range would shrink it and show the white
    // padding.
    const int W = 1280, H = 720, HW = 2048, HH = 1024;
    GLuint fbo = hostFramebuffer(W, H);
    auto texels = pattern(W, H, HW, HH);
    GLuint input = makeTexture(HW, HH, texels.data());

    FFGLViewportStruct viewport{0, 0, W, H};
    FFMixed created = module.call(18, &viewport);
    ASSERT_NE(created.UIntValue, kFail);
    void* instance = created.PointerValue;
    expectDefaultState(fbo, W, H, "instantiate");
    // The first control, Style, at "Circuit": without faces it draws the picture unchanged (the
    // default look, the ID cards, shows nothing outside its cards).
    SetParameterStruct circuit{0, orvtest::floatArg(3.0f)};
    ASSERT_EQ(module.call(8, &circuit, instance).UIntValue, 0u);
    // Confirms the choice was taken, since the pixel comparison below only holds for this style.
    ASSERT_FLOAT_EQ(orvtest::asFloat(module.call(9, 0u, instance)), 3.0f);

    FFGLTextureStruct texture{W, H, HW, HH, input};
    FFGLTextureStruct* inputs[] = {&texture};
    ProcessOpenGLStruct frame{1, inputs, fbo};
    // The time goes in before each frame, 0 and then 1/60 s. The second frame shows that nothing
    // the first one left behind disturbs drawing.
    for (int f = 0; f < 2; ++f) {
        double t = f / 60.0;
        EXPECT_EQ(module.call(20, &t, instance).UIntValue, 0u);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        ASSERT_EQ(module.call(17, &frame, instance).UIntValue, 0u) << "frame " << f;
        expectDefaultState(fbo, W, H, "process");
    }
    auto out = orvtest::readPixels(fbo, 0, 0, W, H);
    // Samples every seventh row and third column and demands exact bytes. The output rows are W
    // pixels apart and the input rows HW, so the two offsets differ. Counting gives one failure at
    // the end instead of thousands.
    int mismatches = 0;
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 3)
            for (int c = 0; c < 4; ++c)
                mismatches += out[(static_cast<size_t>(y) * W + x) * 4 + c] != texels[(static_cast<size_t>(y) * HW + x) * 4 + c];
    EXPECT_EQ(mismatches, 0);

    // Resize, then a frame at the new size.
    const int W2 = 640, H2 = 360;
    // The new framebuffer is bound, with its viewport set, before the resize call, because the
    // state check afterwards expects exactly these.
    GLuint fbo2 = hostFramebuffer(W2, H2);
    FFGLViewportStruct smaller{0, 0, W2, H2};
    EXPECT_EQ(module.call(23, &smaller, instance).UIntValue, 0u);
    expectDefaultState(fbo2, W2, H2, "resize");
    // The input still describes the 1280 x 720 picture, so this frame is drawn at half size and
    // only its result and the GL state are checked.
    ProcessOpenGLStruct frame2{1, inputs, fbo2};
    EXPECT_EQ(module.call(17, &frame2, instance).UIntValue, 0u);
    expectDefaultState(fbo2, W2, H2, "process after resize");

    // A frame without an input fails cleanly.
    ProcessOpenGLStruct empty{0, nullptr, fbo2};
    // The refusal must leave the context as it was too, and the instance must still accept its
    // removal below.
    EXPECT_EQ(module.call(17, &empty, instance).UIntValue, kFail);
    expectDefaultState(fbo2, W2, H2, "process without input");

    EXPECT_EQ(module.call(19, 0u, instance).UIntValue, 0u);
    expectDefaultState(fbo2, W2, H2, "de-instantiate");
    EXPECT_EQ(module.call(2, 0u).UIntValue, 0u);
    // Cleared last, so messages logged while the instance and the module close down are still
    // printed.
    module.setLog()(nullptr);
}

}  // namespace
