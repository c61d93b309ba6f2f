// The brand layer on whole frames: its controls, the uniforms it hands the main program, and the
// lines it renders.
#include "GLTest.h"
#include "HostFrame.h"
#include "brand/Brand.h"
#include "face/Face.h"
#include "text/FontCatalogue.h"

#include <array>
#include <memory>
#include <string>

namespace {

// Draws its brand lines so that every brand uniform is in use.
class LinesEffect : public Branded<FXBase> {
public:
    LinesEffect() {
        SetupBrand("Brand_Text", "ORV|LIVE {TIME}", true, 3, 2);
        SetupFX("void main() { vec2 P = toP( i_uv / maxUV );\n"
                "  fragColor = vec4( brandL( 0, P, vec2( 0.1 ), 0.2 ) + brandL( 1, P, vec2( 0.1, 0.5 ), 0.2 ) ); }\n",
                false, 0, 2);
    }
    using Branded<FXBase>::lineGroups;
    using ffglqs::Plugin::MainProgram;
    void setText(const char* name, const std::string& text) { GetParam(name)->setText(text); }
};

class FaceUnderTest : public Face {
public:
    using ffglqs::Plugin::MainProgram;
};

class BrandLayer : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        host_ = std::make_unique<orvtest::HostFrame>(64, 36);
    }
    void TearDown() override {
        host_.reset();
        GLTest::TearDown();
    }
    void frame(ffglqs::Plugin& effect) { ASSERT_TRUE(host_->process(effect)); }
    static int uniformInt(GLuint program, const char* name) {
        GLint v = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &v);
        return v;
    }
    static std::array<float, 4> uniformVec4(GLuint program, const char* name) {
        std::array<float, 4> v{};
        glGetUniformfv(program, glGetUniformLocation(program, name), v.data());
        return v;
    }

    std::unique_ptr<orvtest::HostFrame> host_;
};

TEST_F(BrandLayer, LinesTimeAndLogoControlsReachTheMainProgram) {
    LinesEffect effect;
    EXPECT_EQ(effect.GetParam("Font")->elements().size(), text::fontCatalogue().size());
    EXPECT_EQ(effect.OptionIndex("Font", -1), 2);
    EXPECT_EQ(effect.GetParam("Font")->group(), "");  // no line groups: no "Text" group

    FFGLViewportStruct viewport{0, 0, 64, 36};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    effect.GetParam("Logo_X")->setValue(0.25f);
    effect.GetParam("Logo_Opacity")->setValue(0.5f);
    frame(effect);
    const GLuint program = effect.MainProgram().id();
    EXPECT_EQ(uniformInt(program, "brandLines"), 2);
    EXPECT_EQ(uniformInt(program, "brandTex"), 14);
    EXPECT_EQ(uniformInt(program, "brandLogo"), 13);
    auto info = uniformVec4(program, "brandLogoInfo");
    EXPECT_EQ(info[0], 0.0f);  // no logo file anywhere
    EXPECT_EQ(info[2], 3.0f);  // "Top Right" as set up
    EXPECT_EQ(info[3], 0.5f);
    auto pos = uniformVec4(program, "brandLogoPos");
    EXPECT_EQ(pos[0], 0.25f);
    EXPECT_EQ(pos[2], 1.0f);
    EXPECT_EQ(pos[3], 1.0f);  // placeholder texture height

    // Twenty lines: the first sixteen are rendered.
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "L" + std::to_string(i) + (i < 19 ? "|" : "");
    effect.setText("Brand_Text", twenty);
    frame(effect);
    EXPECT_EQ(uniformInt(program, "brandLines"), 16);

    // An empty text is one empty line: width 0, the smallest used fraction of the atlas.
    effect.setText("Brand_Text", "");
    frame(effect);
    EXPECT_EQ(uniformInt(program, "brandLines"), 1);
    float rows[8];
    glGetUniformfv(program, glGetUniformLocation(program, "brandRow"), rows);
    EXPECT_FLOAT_EQ(rows[0], 1.0f / 2048);
    EXPECT_EQ(rows[3], 0.0f);
    effect.DeInitGL();
}

TEST_F(BrandLayer, TheFontControlPicksACatalogueEntryByRoundedIndex) {
    LinesEffect effect;
    const auto& catalogue = text::fontCatalogue();
    ASSERT_GE(catalogue.size(), 9u);  // the built-in font and the eight embedded ones at least
    struct { float value; size_t entry; } cases[] = {{2.5f, 3}, {2.49f, 2}, {0.0f, 0}, {1e6f, catalogue.size() - 1}};
    for (auto c : cases) {
        effect.GetParam("Font")->setValue(c.value);
        EXPECT_EQ(&text::fontForOption(catalogue, effect.OptionIndex("Font", 0)), &catalogue[c.entry]) << c.value;
    }
    FaceUnderTest face;  // the face effect's own Font control serves the brand layer too
    EXPECT_EQ(&text::fontForOption(catalogue, face.OptionIndex("Font", 0)), &catalogue[7]);
}

TEST_F(BrandLayer, LineGroupsGiveExactlyTheirCount) {
    struct Grouped : LinesEffect {
        Grouped() {
            AddText("Names", "Ada|Grace|Hedy|Joan|Mary");
            AddText("Title", "Live");
            lineGroups = {{"Title", 3}, {"Names", 3}, {"Missing", 1}};
        }
        std::vector<std::string> lines() {
            std::vector<std::string> out;
            GetBrandLines(out);
            return out;
        }
    } effect;
    EXPECT_EQ(effect.lines(), (std::vector<std::string>{"Live", "", "", "Ada", "Grace", "Hedy", ""}));
}

TEST_F(BrandLayer, FaceHasNoBrandLinesButFollowsTheLogoControls) {
    FaceUnderTest face;
    FFGLViewportStruct viewport{0, 0, 64, 36};
    ASSERT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    face.GetParam("Logo_Size")->setValue(2.0f);
    frame(face);
    const GLuint program = face.MainProgram().id();
    auto info = uniformVec4(program, "brandLogoInfo");
    EXPECT_EQ(info[2], 1.0f);  // "With Text"
    EXPECT_EQ(uniformVec4(program, "brandLogoPos")[2], 2.0f);
    face.DeInitGL();
}

}  // namespace
