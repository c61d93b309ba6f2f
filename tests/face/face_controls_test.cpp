// The face effect's controls: names, kinds, ranges, defaults and options, in the host's order.
#include "face/Face.h"
#include "face/LooksShader.h"
#include "text/FontCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the expected table. A row is matched to a control by its position, so the order of
// the rows is itself under test. For an option, the three numbers are indices into its list of
// choices.
struct Control {
    const char* name;
    ffgl::ParameterType type;
    float minimum, maximum, value;
};

// Walks the table and the effect's parameter list side by side by index. A control inserted,
// removed or moved therefore shows up as a run of name mismatches from that position on.
TEST(FaceControls, TheThirtyNineControlsInOrderWithRangesAndDefaults) {
    const auto R = ffgl::kTypeStandard, O = ffgl::kTypeOption, B = ffgl::kTypeBoolean, T = ffgl::kTypeText;
    // An option's maximum is its last index, one less than the number of entries. Taking it from
    // the catalogue, and for the looks from their count, lets either list grow without an edit
    // here.
    const float fonts = static_cast<float>(text::fontCatalogue().size() - 1);
    const float looks = static_cast<float>(face::kLookCount - 1);
    const Control expected[] = {
        {"Style", O, 0, looks, 10},          {"Palette", O, 0, 3, 0},           {"Tint", R, 0, 1, 1},
        {"Face_Pop", R, 0, 1, 1},         {"Line_Width", R, 0.5f, 8, 2},     {"Labels", B, 0, 1, 1},
        {"Label_Size", R, 0.5f, 3, 1},    {"Box_Pad", R, 0, 1, 0.25f},       {"Min_Confidence", R, 0.3f, 0.99f, 0.45f},
        {"Max_Box_Size", R, 0.05f, 1, 0.6f}, {"Smooth", R, 0, 1, 0.6f},      {"Scan", R, 0, 1, 0.6f},
        {"Scanlines", R, 0, 1, 0.4f},     {"Grain", R, 0, 1, 0.5f},          {"Clones", R, 0, 40, 34},
        {"Clone_Rate", R, 0, 10, 1.5f},   {"Band_Length", R, 0, 1.5f, 0.3f}, {"Detection", O, 0, 4, 1},
        {"Strict_Faces", B, 0, 1, 1},     {"Font", O, 0, fonts, 7},          {"Names", T, 0, 1, 0},
        {"Label_Mode", O, 0, 4, 3},       {"Text_Zoom", R, 0, 1, 0.3f},      {"Text_Sway", R, 0, 1, 0.3f},
        {"Text_Noise", R, 0, 1, 0.2f},    {"Jaw", R, 0, 1, 1},               {"Zoom", R, 0, 2, 0.7f},
        {"Offset", R, 0, 3, 1},           {"Slices", R, 0, 1, 0},            {"Veil_Width", R, 0.6f, 4.5f, 3.2f},
        {"Veil_Height", R, 0.2f, 1.5f, 0.75f}, {"Bloom_Size", R, 0.3f, 3, 1}, {"Density", R, 0, 1, 1},
        {"Card_Size", R, 0.4f, 3, 1},     {"Card_Aspect", R, 0.4f, 1.6f, 0.72f}, {"Card_Tilt", R, 0, 1, 0.2f},
        {"Card_Zoom", R, 0.5f, 3, 1},     {"Background", R, 0, 1, 0},        {"Card_Spacing", R, 0, 1, 1},
    };
    Face face;
    const auto& params = face.GetParams();
    // Fatal on a mismatch, because the fixed indices below, up to 59, would read past the end of a
    // shorter list.
    ASSERT_EQ(params.size(), 60u);  // 39 face controls, 6 logo controls, 15 common controls
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const auto& p = *params[i];
        // The position is printed here because the name is what may be wrong; the later checks
        // print the expected name.
        EXPECT_EQ(p.name(), e.name) << i;
        EXPECT_EQ(p.type(), e.type) << e.name;
        // A text control has only its name and type compared, so the numbers in the "Names" row
        // are never read. Its default text is checked after the loop.
        if (e.type == T) continue;
        EXPECT_FLOAT_EQ(p.minimum(), e.minimum) << e.name;
        EXPECT_FLOAT_EQ(p.maximum(), e.maximum) << e.name;
        EXPECT_FLOAT_EQ(p.value(), e.value) << e.name;
        EXPECT_TRUE(p.visible()) << e.name;
    }
    // The first and last control of each later group pin its place: 39 + 6 = 45 puts the logo
    // controls at 39 to 44 and the common ones at 45 to 59.
    EXPECT_EQ(params[39]->name(), "Logo");
    EXPECT_EQ(params[44]->name(), "Logo_Opacity");
    EXPECT_EQ(params[45]->name(), "Motion_Mode");
    EXPECT_EQ(params[59]->name(), "Render_Scale");
    EXPECT_EQ(face.GetParam("Min_Confidence")->displayName(), "Min Confidence");
    EXPECT_EQ(face.GetParam("Names")->text(), "CHARMING, HOT, ICONIC, LOVELY, COOL, STAR");
}

TEST(FaceControls, OptionTextsAndAFreshInstancesChoices) {
    Face face;
    // Every look of the table, the eleven first in their places (a host's saved choice is an index).
    const std::vector<std::string> shipped = {"Surveillance", "Crowd Color", "Eye Clone", "Circuit",     "Panels",     "Eye Band",
                                              "Measure",      "Mesh",        "Feature Hack", "Flower Veil", "Sablorne"};
    const std::vector<std::string> styles = face.GetParam("Style")->elements();
    EXPECT_EQ(styles, face::lookNames());
    ASSERT_GE(styles.size(), shipped.size());
    // Only the first eleven are compared by position, so new looks may be appended but not
    // inserted among them. The size check above keeps the end iterator inside the list.
    EXPECT_EQ(std::vector<std::string>(styles.begin(), styles.begin() + static_cast<long>(shipped.size())), shipped);
    EXPECT_EQ(face.GetParam("Palette")->elements(),
              (std::vector<std::string>{"Surveillance Red", "Terminal Green", "Cyan HUD", "Mono"}));
    EXPECT_EQ(face.GetParam("Detection")->elements(),
              (std::vector<std::string>{"Normal (320)", "Crowd (640)", "Far Crowd (960)", "Max (1280)", "Full (1920)"}));
    EXPECT_EQ(face.GetParam("Label_Mode")->elements(),
              (std::vector<std::string>{"ID + Score", "Names", "Names + Score", "Names + XY", "XY"}));
    const auto& catalogue = text::fontCatalogue();
    ASSERT_EQ(face.GetParam("Font")->elements().size(), catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i) EXPECT_EQ(face.GetParam("Font")->elements()[i], catalogue[i].name);

    // The default indices read as text: Style 10 is the eleventh name, Detection 1 the second,
    // Label_Mode 3 the fourth.
    EXPECT_EQ(face.GetParam("Style")->displayText(), "Sablorne");
    EXPECT_EQ(face.GetParam("Detection")->displayText(), "Crowd (640)");
    EXPECT_EQ(face.GetParam("Label_Mode")->displayText(), "Names + XY");
    // The second argument comes back when no control has that name. No choice has index -1, so a
    // missing control cannot pass for a real one.
    EXPECT_EQ(face.OptionIndex("Font", -1), 7);
    EXPECT_EQ(face.OptionIndex("Scope", -1), 0);        // a full-frame effect
    EXPECT_EQ(face.OptionIndex("Logo_Place", -1), 1);   // "With Text"
    EXPECT_NE(face.GetParam("Studio_3D"), nullptr);
}

}  // namespace
