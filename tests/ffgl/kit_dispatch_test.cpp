// The kit's function codes answered through its dispatcher for a small test effect that has one
// parameter of every kind.
#include "GLTest.h"
#include "HostFrame.h"
#include "ffgl/Dispatch.h"
#include "ffgl/Log.h"
#include "ffgl/PluginRegistry.h"
#include "ffgl/QuickEffect.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Drives the effect kit's dispatcher with numeric function codes, as a host would, and checks the
// answers and what ends up on screen. The fixture registers one identity whose factory builds this
// effect; module-level codes are then asked without an instance, while the others need the pointer
// that kInstantiateGL returns and must stop using it after kDeinstantiateGL. Parameters are
// addressed by the order they are added here, 0 for Amount up to 4 for Logo, so reordering them
// breaks the indices in the tests. The last test leaves the dispatcher out and calls InitGL on its
// effects directly.
class KindsEffect : public ffglqs::Effect {
public:
    KindsEffect() {
        // The default, then the lowest and highest value: 3 in 2..6. A host value outside the
        // range is clamped to the nearer end.
        AddRange("Amount", 3.0f, 2.0f, 6.0f)->setGroup("Look");
        AddOption("Style", {"Plain", "Mesh", "Glow"}, 1);
        AddBool("Flip", true);
        AddText("Caption", "hello");
        AddFile("Logo", {"png", "jpg"});
        // Longer than the parameter's own name, so the truncation check has something to cut.
        GetParam("Amount")->setDisplayName("Amount Shown");
        // Red shows the range's uniform (3/6 by default), so a test reads the units the shader sees.
        SetFragmentShader(
            "void main() { fragColor = vec4(Amount / 6.0, texture(inputTexture, i_uv).gb * (Flip ? 1.0 : 0.0), 1.0); }\n");
    }
};

CFFGLPlugin* makeKinds() { return new KindsEffect(); }

FFMixed u(uint32_t v) { return ffMixedUInt(v); }
FFMixed p(const void* ptr) { return ffMixedPointer(ptr); }
float f(FFMixed m) { return ffMixedToFloat(m); }
FFMixed fromFloat(float v) { return ffMixedFloat(v); }
// Only for answers that carry text. A failed call answers with a number instead, which must not be
// read through this pointer.
const char* s(FFMixed m) { return static_cast<const char*>(m.PointerValue); }
FFMixed call(uint32_t code, FFMixed in, void* instance = nullptr) { return ffgl::dispatch(code, in, instance); }
// The failure answer. It shares the FFMixed with real results, so a pointer result has to be
// compared with it before use.
constexpr uint32_t kFail = 0xFFFFFFFFu;

class KitDispatch : public orvtest::GLTest {
protected:
    // Runs once before the first test of the suite. The registration is shared by all its tests,
    // so a test that replaces the factory has to put the old one back.
    static void SetUpTestSuite() {
        ffgl::PluginIdentity id;
        // The identifier is exactly four bytes with no terminating NUL, hence memcpy here and an
        // explicit length when it is read back.
        std::memcpy(id.identifier, "TEST", 4);
        id.name = "A Name Longer Than Sixteen";
        id.factory = &makeKinds;
        ffgl::registerPlugin(id);
    }
};

TEST_F(KitDispatch, ModuleLevelQueriesAnswerBeforeAnyInstance) {
    auto* info = static_cast<const PluginInfoStruct*>(call(ffgl::kGetInfo, u(0)).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "TEST");
    EXPECT_EQ(std::string(info->PluginName, 16), "A Name Longer Th");  // 16 chars, not terminated

    EXPECT_EQ(call(ffgl::kGetNumParameters, u(0)).UIntValue, 5u);
    EXPECT_STREQ(s(call(ffgl::kGetParameterName, u(0))), "Amount");
    // Valid indices are 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(call(ffgl::kGetParameterName, u(5)).UIntValue, kFail);

    // kinds, and defaults in each kind's own units (a range's default inside its range)
    struct { uint32_t index; uint32_t type; float defaultValue; } kinds[] = {
        {0, ffgl::kTypeStandard, 3.0f}, {1, ffgl::kTypeOption, 1.0f}, {2, ffgl::kTypeBoolean, 1.0f}};
    for (auto k : kinds) {
        EXPECT_EQ(call(ffgl::kGetParameterType, u(k.index)).UIntValue, k.type) << k.index;
        EXPECT_FLOAT_EQ(f(call(ffgl::kGetParameterDefault, u(k.index))), k.defaultValue) << k.index;
    }
    EXPECT_EQ(call(ffgl::kGetParameterType, u(3)).UIntValue, static_cast<uint32_t>(ffgl::kTypeText));
    EXPECT_EQ(call(ffgl::kGetParameterType, u(4)).UIntValue, static_cast<uint32_t>(ffgl::kTypeFile));
    EXPECT_STREQ(s(call(ffgl::kGetParameterDefault, u(3))), "hello");

    // The caller fills in the parameter index, here 0, and the dispatcher writes the limits into
    // the same record. The zeros differ from both expected limits, so an unwritten record would
    // show.
    GetRangeStruct range{0, {0, 0}};
    EXPECT_EQ(call(ffgl::kGetRange, p(&range)).UIntValue, 0u);
    EXPECT_FLOAT_EQ(range.range.min, 2.0f);
    EXPECT_FLOAT_EQ(range.range.max, 6.0f);

    EXPECT_EQ(call(ffgl::kGetNumParameterElements, u(1)).UIntValue, 3u);
    // Parameter 1, element 2. Elements count from 0, so this is the last of the three styles, and
    // its value equals its index.
    GetParameterElementStruct element{1, 2};
    EXPECT_STREQ(s(call(ffgl::kGetParameterElementName, p(&element))), "Glow");
    EXPECT_FLOAT_EQ(f(call(ffgl::kGetParameterElementValue, p(&element))), 2.0f);
    element.ElementNumber = 3;
    EXPECT_EQ(call(ffgl::kGetParameterElementName, p(&element)).UIntValue, kFail);

    EXPECT_EQ(call(ffgl::kGetNumFileExtensions, u(4)).UIntValue, 2u);
    // Parameter 4, extension 1, the second of the two.
    GetFileExtensionStruct extension{4, 1};
    EXPECT_STREQ(s(call(ffgl::kGetFileExtension, p(&extension))), "jpg");

    // group and display name: at most maxToWrite bytes, no terminating NUL written
    char buffer[16];
    // The filler shows which bytes the call touched.
    std::memset(buffer, '#', sizeof buffer);
    // The display name has 12 characters and the limit is 6, so "Amount" is written and the next
    // two filler bytes must survive.
    GetStringStruct request{0, {buffer, 6}};
    EXPECT_EQ(call(ffgl::kGetParameterDisplayName, p(&request)).UIntValue, 0u);
    EXPECT_EQ(std::string(buffer, 8), "Amount##");
    std::memset(buffer, '#', sizeof buffer);
    // Now the limit exceeds the text: "Look" takes four bytes, and the fifth must still be filler,
    // neither a NUL nor padding.
    request.stringBuffer.maxToWrite = 15;
    EXPECT_EQ(call(ffgl::kGetParameterGroup, p(&request)).UIntValue, 0u);
    EXPECT_EQ(std::string(buffer, 5), "Look#");

    EXPECT_EQ(call(ffgl::kGetPluginCaps, u(ffgl::kCapSetTime)).UIntValue, 1u);
    EXPECT_EQ(call(ffgl::kGetPluginCaps, u(ffgl::kCapMinimumInputFrames)).UIntValue, 1u);
    EXPECT_EQ(call(ffgl::kGetPluginCaps, u(ffgl::kCapMaximumInputFrames)).UIntValue, 1u);
    EXPECT_EQ(call(ffgl::kGetPluginCaps, u(ffgl::kCapTopLeftTextureOrientation)).UIntValue, 0u);

    // The size starts at 7 x 7 so that the zeros checked below can only come from the call, which
    // clears them even though it reports failure.
    GetThumbnailStruct thumbnail{7, 7, nullptr};
    EXPECT_EQ(call(ffgl::kGetThumbnail, p(&thumbnail)).UIntValue, kFail);
    EXPECT_EQ(thumbnail.width, 0u);
    EXPECT_EQ(thumbnail.height, 0u);
}

TEST_F(KitDispatch, RetiredUnknownAndInstanceCodesWithoutInstanceFail) {
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 25u, 30u, 52u, 99u, 0xFFFFu})
        EXPECT_EQ(call(code, u(0)).UIntValue, kFail) << "code " << code;
    // These codes act on an instance, so the null default of call() has to be refused before
    // anything is dereferenced.
    for (uint32_t code : {7u, 8u, 9u, 16u, 17u, 19u, 20u, 21u, 22u, 23u, 37u, 38u, 39u, 40u, 46u, 49u})
        EXPECT_EQ(call(code, u(0)).UIntValue, kFail) << "code " << code << " without an instance";
    // null record pointers are refused, not followed
    for (uint32_t code : {35u, 36u, 41u, 44u, 50u, 51u})
        EXPECT_EQ(call(code, p(nullptr)).UIntValue, kFail) << "code " << code;
    // The viewport is required, so a null one must not produce an instance.
    EXPECT_EQ(call(ffgl::kInstantiateGL, p(nullptr)).UIntValue, kFail);
}

TEST_F(KitDispatch, RangeValuesTravelInTheirOwnUnitsClampedToTheRange) {
    FFGLViewportStruct viewport{0, 0, 16, 8};
    void* instance = call(ffgl::kInstantiateGL, p(&viewport)).PointerValue;
    ASSERT_NE(reinterpret_cast<uintptr_t>(instance), kFail);
    // The void pointer is first turned back into CFFGLPlugin and only then cast down, which lets
    // the compiler adjust the address if the base does not sit at the start of the object.
    auto* plugin = static_cast<ffglqs::Plugin*>(static_cast<CFFGLPlugin*>(instance));
    EXPECT_FLOAT_EQ(f(call(ffgl::kGetParameter, u(0), instance)), 3.0f);  // the default, 2..6

    // Amount is 2..6: what the host sets is what the host, the effect and the display read back.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct { float sent; float held; const char* shown; } cases[] = {
        {4.0f, 4.0f, "4"},    {6.0f, 6.0f, "6"},  {2.0f, 2.0f, "2"},    {2.5f, 2.5f, "2.5"},
        {0.5f, 2.0f, "2"},    {7.0f, 6.0f, "6"},  {-1e30f, 2.0f, "2"},  {INFINITY, 6.0f, "6"},
        {5.25f, 5.25f, "5.25"}, {nan, 5.25f, "5.25"},  // NaN leaves the value as it was
    };
    // The rows run in order on one instance. The NaN row expects 5.25 because the row before it
    // set that value, so moving either row changes the result.
    for (const auto& c : cases) {
        SetParameterStruct set{0, fromFloat(c.sent)};
        EXPECT_EQ(call(ffgl::kSetParameter, p(&set), instance).UIntValue, 0u) << c.sent;
        EXPECT_FLOAT_EQ(f(call(ffgl::kGetParameter, u(0), instance)), c.held) << c.sent;
        // The -1 lies outside 2..6, so it cannot pass for a held value.
        EXPECT_FLOAT_EQ(plugin->ParamValue("Amount", -1), c.held) << c.sent;
        EXPECT_STREQ(s(call(ffgl::kGetParameterDisplay, u(0), instance)), c.shown) << c.sent;
    }

    // The shader's uniform carries the same units: 4 of the shader's scale 6 shows as red 170.
    SetParameterStruct set{0, fromFloat(4.0f)};
    call(ffgl::kSetParameter, p(&set), instance);
    {
        // The inner scope destroys the host frame before the instance is released. Red depends on
        // Amount alone, so the frame needs no particular input picture.
        orvtest::HostFrame frame(4, 4);
        ASSERT_TRUE(frame.process(*plugin));
        auto pixels = orvtest::readPixels(frame.framebuffer(), 0, 0, 4, 4);
        EXPECT_NEAR(pixels[0], 170, 1);
    }
    EXPECT_EQ(call(ffgl::kDeinstantiateGL, u(0), instance).UIntValue, 0u);
}

TEST_F(KitDispatch, OtherKindsAndInstanceCodesAnswerWithAnInstance) {
    FFGLViewportStruct viewport{0, 0, 16, 8};
    void* instance = call(ffgl::kInstantiateGL, p(&viewport)).PointerValue;
    ASSERT_NE(reinterpret_cast<uintptr_t>(instance), kFail);
    auto* plugin = static_cast<ffglqs::Plugin*>(static_cast<CFFGLPlugin*>(instance));
    // An option is set by its element index sent as a float: 2 selects "Glow", which is also what
    // the display returns.
    SetParameterStruct set{1, fromFloat(2.0f)};
    call(ffgl::kSetParameter, p(&set), instance);
    EXPECT_EQ(plugin->OptionIndex("Style", -1), 2);
    EXPECT_STREQ(s(call(ffgl::kGetParameterDisplay, u(1), instance)), "Glow");

    // Multi-byte characters check that the text comes back byte for byte.
    const char* text = "Café ☕";
    set = {3, p(text)};
    EXPECT_EQ(call(ffgl::kSetParameter, p(&set), instance).UIntValue, 0u);
    EXPECT_STREQ(s(call(ffgl::kGetParameter, u(3), instance)), "Café ☕");
    set = {3, p(nullptr)};  // a null text is an empty text
    EXPECT_EQ(call(ffgl::kSetParameter, p(&set), instance).UIntValue, 0u);
    EXPECT_STREQ(s(call(ffgl::kGetParameter, u(3), instance)), "");

    // Index 9 is past the last parameter, so the set is refused.
    set = {9, fromFloat(1.0f)};
    EXPECT_EQ(call(ffgl::kSetParameter, p(&set), instance).UIntValue, kFail);

    // The time is passed by pointer, as a double, since it would lose precision as a float.
    double t = 12.5;
    EXPECT_EQ(call(ffgl::kSetTime, p(&t), instance).UIntValue, 0u);
    EXPECT_DOUBLE_EQ(plugin->Time().hostTime, 12.5);
    SetBeatinfoStruct beat{128.0f, 0.25f};
    EXPECT_EQ(call(ffgl::kSetBeatInfo, p(&beat), instance).UIntValue, 0u);
    EXPECT_FLOAT_EQ(plugin->Time().bpm, 128.0f);
    EXPECT_EQ(call(ffgl::kGetInputStatus, u(0), instance).UIntValue, 1u);
    EXPECT_EQ(call(ffgl::kConnect, u(0), instance).UIntValue, 0u);
    // The count starts at 5 and must come back as 0, which proves the call wrote it. With no
    // events to report, the null array is never needed.
    GetParamEventsStruct events{5, nullptr};
    EXPECT_EQ(call(ffgl::kGetParameterEvents, p(&events), instance).UIntValue, 0u);
    EXPECT_EQ(events.numEvents, 0u);

    EXPECT_EQ(call(ffgl::kDeinstantiateGL, u(0), instance).UIntValue, 0u);
    // Sent without an instance, after the only one here has been released.
    EXPECT_EQ(call(ffgl::kDeinitialise, u(0)).UIntValue, 0u);
}

TEST_F(KitDispatch, ABrokenShaderFailsSetUpAndLogsTheCompilerText) {
    // Static because the log callback is a plain function pointer: its lambda cannot capture, but
    // it can still reach a static local.
    static std::string logged;
    SetLogCallbackFunction setLog = [](LogCallback cb) { ffgl::setLogCallback(cb); };
    setLog([](const char* text) { logged += text; });

    struct Broken : ffglqs::Effect {
        Broken() { SetFragmentShader("void main() { fragColor = undefinedName; }\n"); }
    };
    // A copy of the registered identity, so only the factory changes and the name and identifier
    // stay as the other tests expect.
    ffgl::PluginIdentity id = ffgl::registeredPlugin();
    auto saved = id.factory;
    id.factory = []() -> CFFGLPlugin* { return new Broken(); };
    ffgl::registerPlugin(id);
    FFGLViewportStruct viewport{0, 0, 8, 8};
    // The factory itself succeeds; the failure comes from compiling the shader during set-up.
    EXPECT_EQ(call(ffgl::kInstantiateGL, p(&viewport)).UIntValue, kFail);
    EXPECT_NE(logged.find("undefinedName"), std::string::npos) << logged;
    // The checks above are EXPECTs, which do not leave the test early, so the old factory is
    // restored even when one of them fails.
    id.factory = saved;
    ffgl::registerPlugin(id);
    setLog(nullptr);
}

TEST_F(KitDispatch, EachMainVariantIsItsOwnProgramAndTheFramesVariantDraws) {
    // Red shows which text a program was compiled from: (k + 1) / 8 for variant k, 0 without any.
    struct Variants : ffglqs::Effect {
        explicit Variants(int count) {
            SetMainVariants(count);
            SetFragmentShader(
                "#ifdef MAIN_VARIANT\nconst float shown = float( MAIN_VARIANT + 1 ) / 8.0;\n#else\n"
                "const float shown = 0.0;\n#endif\nvoid main() { fragColor = vec4( shown, 0.0, 0.0, 1.0 ); }\n");
        }
        // Asked for when a frame is drawn, so changing the field switches programs without another
        // InitGL.
        int MainVariant() const override { return chosen; }
        using ffglqs::Plugin::MainPrograms;
        int chosen = 0;
    };
    struct Case {
        int variants, chosen;
        // (k + 1) / 8 of 255: variant 0 gives 31.9, so 32, and variant 2 gives 95.6, so 96.
        // Choosing 7 of 3 is clamped to variant 2 and also gives 96.
        int red;  // 0..255
    } cases[] = {
        {3, 0, 32}, {3, 2, 96}, {3, 7, 96},  // past the last: the last
        {3, -1, 32},                          // before the first: the first
        {1, 2, 0},                            // one program: no variant define at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("variants " + std::to_string(c.variants) + ", chosen " + std::to_string(c.chosen));
        Variants effect(c.variants);
        FFGLViewportStruct viewport{0, 0, 4, 4};
        ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
        // One program per variant, all compiled by InitGL before any variant has been chosen.
        ASSERT_EQ(effect.MainPrograms().size(), static_cast<size_t>(c.variants));
        for (auto& program : effect.MainPrograms()) EXPECT_TRUE(program.ready());
        // Set only after InitGL, so the draw below has to pick among programs that already exist.
        effect.chosen = c.chosen;
        {
            orvtest::HostFrame frame(4, 4);
            ASSERT_TRUE(frame.process(effect));
            EXPECT_NEAR(orvtest::readPixels(frame.framebuffer(), 0, 0, 1, 1)[0], c.red, 1);
        }
        effect.DeInitGL();
        for (auto& program : effect.MainPrograms()) EXPECT_FALSE(program.ready());
    }
}

}  // namespace
