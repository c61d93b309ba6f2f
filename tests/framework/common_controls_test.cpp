// The common controls SetupFX adds after an effect's own, and what it derives from the effect.
#include "TestEffects.h"
#include "framework/CommonControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the order in which GetParams lists the controls, so the tests can compare whole lists or
// look only at front() and back().
std::vector<std::string> names(const CFFGLPluginManager& plugin) {
    std::vector<std::string> list;
    for (const auto& p : plugin.GetParams()) list.push_back(p->name());
    return list;
}

// The newline added to the line makes the match reach the line's end: "#define FX_MAKE_3D 0" is
// not found in a line that goes on after the 0.
bool hasFlag(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

// One expected control. Options stay empty for the standard kind, and the defaultValue is compared
// with value() of an effect that has just been built.
struct ControlCase {
    const char* name;
    ffgl::ParameterType type;
    float minimum, maximum, defaultValue;
    std::vector<std::string> options;
};

TEST(CommonControls, FollowTheEffectsOwnInTheirOrderKindRangeAndDefault) {
    fxtest::FullEffect effect;
    const ControlCase expected[] = {
        {"Motion_Mode", ffgl::kTypeOption, 0, 1, 0, {"No Motion", "Motion"}},
        {"Motion", ffgl::kTypeStandard, 0, 1, 1, {}},
        {"Motion_Sens", ffgl::kTypeStandard, 0, 1, 0.6f, {}},
        {"Motion_Decay", ffgl::kTypeStandard, 0, 0.99f, 0.92f, {}},
        {"Studio_3D", ffgl::kTypeStandard, 0, 1, 0, {}},
        {"Debris", ffgl::kTypeStandard, 0, 1, 0.35f, {}},
        {"Collide", ffgl::kTypeStandard, 0, 1, 1, {}},
        {"Ground", ffgl::kTypeStandard, 0, 1, 1, {}},
        {"Material", ffgl::kTypeOption, 0, 11, 0,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {"Edge_Smooth", ffgl::kTypeStandard, 0, 1, 0.8f, {}},
        {"Inertia", ffgl::kTypeStandard, 0, 2, 1, {}},
        {"Scope", ffgl::kTypeOption, 0, 1, 1, {"Full Frame", "Person"}},
        {"Mask_Source", ffgl::kTypeOption, 0, 1, 0, {"Alpha (Velumine)", "Luma Key"}},
        {"Luma_Key", ffgl::kTypeStandard, 0, 1, 0.12f, {}},
        {"Render_Scale", ffgl::kTypeOption, 0, 3, 0, {"Auto", "Full", "75%", "50%"}},
    };
    // Asserted, not expected, because the loop dereferences GetParam(i) for every index of the
    // table. The equal count also shows that this effect brings no controls of its own: the 15
    // rows are the common ones alone.
    ASSERT_EQ(effect.GetNumParams(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const ffglqs::Param* p = effect.GetParam(i);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p->name(), e.name);
        EXPECT_EQ(p->type(), e.type);
        EXPECT_FLOAT_EQ(p->minimum(), e.minimum);
        EXPECT_FLOAT_EQ(p->maximum(), e.maximum);
        // Nothing has set a control yet, so the current value is still the default.
        EXPECT_FLOAT_EQ(p->value(), e.defaultValue);
        // Also checks the standard controls, whose list of elements must be empty.
        EXPECT_EQ(p->elements(), e.options);
    }
    const auto& config = effect.Config();
    EXPECT_TRUE(config.frameworkMotionControls);
    EXPECT_TRUE(config.motionFieldOn);
    EXPECT_TRUE(config.genericInertia);
}

TEST(CommonControls, ShowEveryNameWithSpacesForUnderscores) {
    struct Named : FXBase {
        Named() {
            AddRange("Card_Size", 1, 0.4f, 3);
            AddRange("Tint", 1, 0, 1);
            // Every underscore becomes one space, and nothing is merged or trimmed: the double one
            // gives two spaces and the last one leaves a space at the end.
            AddRange("A__B_", 0, 0, 1);
            SetupFX("void main() {}", true, 0, 2);
        }
    } effect;
    EXPECT_EQ(effect.GetParam("Card_Size")->displayName(), "Card Size");
    EXPECT_EQ(effect.GetParam("Tint")->displayName(), "Tint");
    EXPECT_EQ(effect.GetParam("A__B_")->displayName(), "A  B ");
    EXPECT_EQ(effect.GetParam("Edge_Smooth")->displayName(), "Edge Smooth");
    EXPECT_EQ(effect.GetParam("Studio_3D")->displayName(), "Studio 3D");
    // Only the display name changes. The name used for look-ups keeps its underscores, and the
    // effect's first own control still stands before the common ones.
    EXPECT_EQ(names(effect).front(), "Card_Size");
}

TEST(CommonControls, AnEffectWithItsOwnMotionSensKeepsItsMotionControls) {
    fxtest::OwnMotionEffect effect;
    // Motion_Sens comes first because the effect adds it itself; the list holds it once, so the
    // common control of that name is left out along with the rest of the motion group.
    const std::vector<std::string> expected = {"Motion_Sens", "Debris",      "Collide", "Ground",
                                               "Material",    "Edge_Smooth", "Inertia", "Scope",
                                               "Mask_Source", "Luma_Key",    "Render_Scale"};
    EXPECT_EQ(names(effect), expected);  // no Motion_Mode, Motion, Motion_Decay; 3D off: no Studio_3D
    EXPECT_FLOAT_EQ(effect.GetParam("Motion_Sens")->value(), 0.5f);
    EXPECT_FALSE(effect.Config().frameworkMotionControls);
    EXPECT_FALSE(effect.Config().motionFieldOn);
    EXPECT_FALSE(effect.Config().genericInertia);  // it reads bodyVel itself
    // rfind with position 0 can match only at the very start, so a result of 0 means the shader
    // begins with exactly these four lines in this order. Text placed before them would give npos
    // instead.
    EXPECT_EQ(effect.FragmentShader().rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n"
                                            "#define FX_MOTION_REVEAL 0\n#define FX_BRAND 0\n",
                                            0),
              0u);
    EXPECT_TRUE(effect.preText().empty());
    EXPECT_TRUE(effect.stateText().empty());
}

TEST(CommonControls, TheMaskKindPicksScopeAndMaskSource) {
    struct Case {
        int maskKind;
        int scope, maskSource;
    };
    // Kind 2 selects Full Frame, kind 1 selects Person with the luma key, and kind 0 selects
    // Person with alpha. The unknown kinds 7 and -1 end up like kind 0.
    for (Case c : {Case{2, 0, 0}, Case{1, 1, 1}, Case{0, 1, 0}, Case{7, 1, 0}, Case{-1, 1, 0}}) {
        SCOPED_TRACE(c.maskKind);
        fxtest::FullEffect effect(fxtest::kFullEffectCode, true, 0, c.maskKind);
        EXPECT_EQ(effect.OptionIndex("Scope", -1), c.scope);
        EXPECT_EQ(effect.OptionIndex("Mask_Source", -1), c.maskSource);
    }
}

TEST(CommonControls, TheAutoMaterialIsClampedToTheMaterials) {
    // The Material list has twelve entries, but None and Auto are not materials, which leaves rows
    // 0 to 9. So 12 is stored as 9 and -3 as 0, while 4 and the upper limit 9 stay as given.
    for (auto [given, stored] : {std::pair{12, 9}, std::pair{-3, 0}, std::pair{4, 4}, std::pair{9, 9}}) {
        SCOPED_TRACE(given);
        fxtest::FullEffect effect(fxtest::kFullEffectCode, false, given, 0);
        EXPECT_EQ(effect.Config().autoMaterial, stored);
    }
}

TEST(CommonControls, WithoutAnyControlsYetTheMotionGroupIsAdded) {
    // The second argument turns 3D off. That removes Studio_3D and sets its define to 0, but
    // leaves the motion group and FX_MOTION_REVEAL as they are: the two are decided separately.
    fxtest::FullEffect effect(fxtest::kFullEffectCode, false);
    EXPECT_EQ(names(effect).front(), "Motion_Mode");
    // Looking up a control that was not added gives null, which is how a test can tell that it is
    // absent.
    EXPECT_EQ(effect.GetParam("Studio_3D"), nullptr);
    EXPECT_TRUE(hasFlag(effect.FragmentShader(), "#define FX_MAKE_3D 0"));
    EXPECT_TRUE(hasFlag(effect.FragmentShader(), "#define FX_MOTION_REVEAL 1"));
}

TEST(CommonControls, PreAndStateTextsFollowTheOptInsMadeBeforeSetup) {
    // FullEffect opts in to both texts before its set-up, so each exists and starts with its own
    // define.
    fxtest::FullEffect both;
    EXPECT_EQ(both.preText().rfind("#define FX_PRE 1\n", 0), 0u);
    EXPECT_EQ(both.stateText().rfind("#define FX_STATE 1\n", 0), 0u);

    struct Late : FXBase {
        Late() {
            SetupFX("void main() {}", false, 0, 0);
            EnablePre();  // too late: the texts are made once, in SetupFX
        }
        // Reads the stored texts directly, from inside the derived class.
        bool noTexts() const { return preText_.empty() && stateText_.empty(); }
    } late;
    EXPECT_TRUE(late.noTexts());
}

TEST(FaceSetup, AssemblesItsLooksAsAFullFrameEffectWith3D) {
    fxtest::FaceTexts face;
    const std::string& text = face.FragmentShader();
    // Generic inertia off (the looks name inertia in a comment), 3D on, framework motion reveal
    // on, brand layer on.
    EXPECT_EQ(text.rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n"
                         "#define FX_BRAND 1\n",
                         0),
              0u);
    EXPECT_FALSE(face.preText().empty());
    // The face asks for the pre pass only; having a pre text does not bring a state text with it.
    EXPECT_TRUE(face.stateText().empty());
    EXPECT_EQ(face.Config().preFixedWidth, 40);
    EXPECT_EQ(face.Config().preFixedHeight, 24);
    EXPECT_EQ(face.Config().autoMaterial, 0);
    // Index 0 is Full Frame, whereas the common default is 1, Person: the face's mask kind has
    // replaced the default.
    EXPECT_EQ(face.OptionIndex("Scope", -1), 0);
    EXPECT_EQ(face.OptionIndex("Mask_Source", -1), 0);
    EXPECT_NE(face.GetParam("Studio_3D"), nullptr);
    EXPECT_EQ(names(face).back(), "Render_Scale");
    // The brand controls stand between the effect's own and the common ones.
    const auto all = names(face);
    // Elements 39 to 44, six names, since the end iterator is exclusive. The indices rest on 39
    // controls standing before the brand group, so adding or removing one of those means moving
    // both numbers.
    const std::vector<std::string> brand(all.begin() + 39, all.begin() + 45);
    EXPECT_EQ(brand, (std::vector<std::string>{"Logo", "Logo_Place", "Logo_Size", "Logo_X", "Logo_Y", "Logo_Opacity"}));
    EXPECT_EQ(face.OptionIndex("Logo_Place", -1), 1);
    EXPECT_EQ(face.GetParam("Logo_Opacity")->group(), "Logo");
    EXPECT_EQ(face.GetParam("Logo_Size")->displayName(), "Logo Size");
}

TEST(CommonControls, StagesReadTheCurrentValueOrTheOneDefaultWhenTheEffectLacksTheControl) {
    // With no SetupFX the effect holds a single control, so every other name read through Controls
    // has to come from the table of defaults.
    struct Bare : FXBase {
        Bare() { AddRange("Motion_Sens", 0.5f, 0.0f, 1.0f); }  // its own, and no SetupFX
    } bare;
    const fx::Controls bareControls(bare);
    EXPECT_FLOAT_EQ(bareControls.value("Motion_Sens"), 0.5f);
    for (const fx::CommonControl& control : fx::commonControls()) {
        SCOPED_TRACE(control.name);
        // Skipped because the effect's own 0.5 wins here, not the common default of 0.6.
        if (std::string(control.name) == "Motion_Sens") continue;
        EXPECT_FLOAT_EQ(bareControls.value(control.name), control.defaultValue);
        if (!control.options.empty()) {
            // Defaults are stored as floats for options too; the cast turns Scope's 1.0 into index
            // 1.
            EXPECT_EQ(bareControls.option(control.name), static_cast<int>(control.defaultValue));
        }
    }
    EXPECT_FLOAT_EQ(fx::commonDefault("Motion_Decay"), 0.92f);
    EXPECT_FLOAT_EQ(fx::commonDefault("Scope"), 1.0f);  // Person, the fallback of effects without the control

    fxtest::FullEffect full;
    // Both new values differ from the defaults, 0.12 and 0, so a Controls object that fell back to
    // the table would be noticed.
    full.GetParam("Luma_Key")->setValue(0.4f);
    full.GetParam("Render_Scale")->setValue(3.0f);
    const fx::Controls controls(full);
    EXPECT_FLOAT_EQ(controls.value("Luma_Key"), 0.4f);
    EXPECT_EQ(controls.option("Render_Scale"), 3);
}

}  // namespace
