// The brand kit of the shader header, rendered and read back: the screen-anchored logo, the logo
// beside a text line, mip levels, and text lines from the brand atlas.
#include "GLTest.h"
#include "brand/Brand.h"
#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "ffgl/ScreenQuad.h"
#include "framework/FXBase.h"
#include "framework/ShaderAssembly.h"
#include "text/FontCatalogue.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// An effect with the brand controls, so programs get their uniform declarations.
struct BrandHost : Branded<FXBase> {
    BrandHost() {
        SetupBrand("Brand_Text", "", false, 1, 0);
        SetupFX("void main() {}", false, 0, 2);
    }
};

struct RGBA {
    float r, g, b, a;
};

class BrandShader : public orvtest::GLTest {
protected:
    static constexpr int W = 160, H = 90;  // 16:9

    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(quad_.create());
        ASSERT_TRUE(target_.create(W, H, GL_RGBA32F));
        // A premultiplied logo texture with mipmaps on unit 13: (0.8, 0.4, 0.2, 1).
        const float texel[4] = {0.8f, 0.4f, 0.2f, 1.0f};
        std::vector<float> logo(4 * 4 * 4);
        for (size_t i = 0; i < logo.size(); ++i) logo[i] = texel[i % 4];
        glGenTextures(1, &logo_);
        glActiveTexture(GL_TEXTURE13);
        glBindTexture(GL_TEXTURE_2D, logo_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 4, 0, GL_RGBA, GL_FLOAT, logo.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glActiveTexture(GL_TEXTURE0);
    }
    void TearDown() override {
        for (int unit : {13, 14}) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(1, &logo_);
        atlas_.release();
        program_.release();
        target_.release();
        quad_.release();
        glUseProgram(0);
        GLTest::TearDown();
    }

    // The effect code runs inside the wrapper main, which puts brandScreen over its colour.
    void compile(const std::string& code) {
        fx::AssemblyFlags flags;
        flags.brand = true;
        ASSERT_TRUE(program_.compile(ffglqs::Plugin::VertexShaderText(),
                                     host_.BuildFragmentText(fx::assembleMainText(code, flags)), "brand probe"));
        glUseProgram(program_.id());
        program_.set("maxUV", 1.0f, 1.0f);
        program_.set("resolution", static_cast<float>(W), static_cast<float>(H));
        program_.set("brandLogo", 13);
        program_.set("brandTex", 14);
        logo(0, 1, 0, 1);
        place(0, 0, 1, 4);
    }
    void logo(float loaded, float aspect, float placement, float opacity) {
        program_.set("brandLogoInfo", loaded, aspect, placement, opacity);
    }
    void place(float x, float y, float size, float texelHeight) {
        program_.set("brandLogoPos", x, y, size, texelHeight);
    }
    std::vector<RGBA> draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
        glViewport(0, 0, W, H);
        glUseProgram(program_.id());
        quad_.draw();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        auto raw = orvtest::readTextureFloat(target_.texture(), W, H);
        std::vector<RGBA> px(static_cast<size_t>(W) * H);
        for (size_t i = 0; i < px.size(); ++i) px[i] = {raw[i * 4], raw[i * 4 + 1], raw[i * 4 + 2], raw[i * 4 + 3]};
        return px;
    }
    static const RGBA& at(const std::vector<RGBA>& px, int x, int y) { return px[static_cast<size_t>(y) * W + x]; }

    BrandHost host_;
    ffgl::GlProgram program_;
    ffgl::RenderTarget target_;
    ffgl::ScreenQuad quad_;
    GLuint logo_ = 0;
    text::LabelAtlas atlas_;
};

const char* kGrey = "void main() { fragColor = vec4( 0.1, 0.2, 0.3, 1.0 ); }\n";

bool isLogo(const RGBA& p) { return std::abs(p.r - 0.8f) < 1e-3f && std::abs(p.a - 1.0f) < 1e-3f; }
bool isGrey(const RGBA& p) { return std::abs(p.r - 0.1f) < 1e-3f && std::abs(p.b - 0.3f) < 1e-3f; }

TEST_F(BrandShader, WithoutALogoOrWithTextTheScreenStaysAsItWas) {
    compile(kGrey);
    for (float placement : {2.0f, 6.0f}) {
        logo(0, 1, placement, 1);  // no logo loaded
        for (const RGBA& p : draw()) ASSERT_TRUE(isGrey(p));
    }
    logo(1, 1, 1, 1);  // "With Text": only effects that call the beside/after functions show it
    for (const RGBA& p : draw()) ASSERT_TRUE(isGrey(p));
    logo(1, 1, 0, 1);  // "Off"
    for (const RGBA& p : draw()) ASSERT_TRUE(isGrey(p));
}

TEST_F(BrandShader, TopLeftSitsAMarginFromTheCornerAndMovesWithTheOffset) {
    compile(kGrey);
    logo(1, 1, 2, 1);
    // Box 0.16 high and wide (aspect 1) with its top-left corner 0.045 from the left and top
    // edges: pixels 4.05..18.45 across and 71.55..85.95 up in a 160 x 90 frame.
    auto px = draw();
    EXPECT_TRUE(isLogo(at(px, 5, 72)));
    EXPECT_TRUE(isLogo(at(px, 17, 85)));
    EXPECT_TRUE(isGrey(at(px, 3, 80)));   // left margin
    EXPECT_TRUE(isGrey(at(px, 10, 86)));  // top margin
    EXPECT_TRUE(isGrey(at(px, 19, 80)));
    EXPECT_TRUE(isGrey(at(px, 10, 70)));
    place(0.1f, 0, 1, 4);  // a tenth of the frame width to the right: 16 pixels
    px = draw();
    EXPECT_TRUE(isGrey(at(px, 10, 80)));
    EXPECT_TRUE(isLogo(at(px, 21, 80)));
    EXPECT_TRUE(isLogo(at(px, 33, 80)));
    EXPECT_TRUE(isGrey(at(px, 35, 80)));
}

TEST_F(BrandShader, AWideLogoIsLimitedTo92PercentOfTheWidth) {
    compile(kGrey);
    logo(1, 20, 6, 1);  // centred, aspect 20: 3.2 wide at size 1, limited to 0.92 x 16/9
    auto px = draw();
    EXPECT_TRUE(isGrey(at(px, 5, 45)));    // uv.x 0.034: outside (the box starts at 0.04)
    EXPECT_TRUE(isLogo(at(px, 8, 45)));    // 0.053: inside
    EXPECT_TRUE(isLogo(at(px, 151, 45)));
    EXPECT_TRUE(isGrey(at(px, 155, 45)));
    EXPECT_TRUE(isLogo(at(px, 80, 48)));   // height 0.16 x 1.636 / 3.2 = 0.082: 41.3..48.7 pixels
    EXPECT_TRUE(isGrey(at(px, 80, 50)));
    EXPECT_TRUE(isGrey(at(px, 80, 40)));
}

TEST_F(BrandShader, OpacityHalvesEveryPremultipliedComponent) {
    compile("void main() { fragColor = vec4( 0.0 ); }\n");
    logo(1, 1, 6, 0.5f);
    auto px = draw();
    const RGBA& centre = at(px, 80, 45);
    EXPECT_NEAR(centre.r, 0.4f, 1e-4);
    EXPECT_NEAR(centre.g, 0.2f, 1e-4);
    EXPECT_NEAR(centre.b, 0.1f, 1e-4);
    EXPECT_NEAR(centre.a, 0.5f, 1e-4);
}

TEST_F(BrandShader, MipLevelFollowsTheRatioOfTexelsToDrawnPixels) {
    compile("void main() { fragColor = vec4( brandLogoLod( 100.0 / resolution.y ), brandLogoLod( 20.0 ), "
            "brandLogoAsp(), brandLogoGap( 0.1 ) ); }\n");
    logo(1, 0.01f, 1, 1);
    place(0, 0, 1, 1000);
    auto px = draw();
    EXPECT_NEAR(at(px, 3, 3).r, std::log2(10.0f), 1e-4);  // 1,000 texels drawn 100 pixels high
    EXPECT_EQ(at(px, 3, 3).g, 0.0f);                     // drawn larger than its texels
    EXPECT_NEAR(at(px, 3, 3).b, 0.05f, 1e-6);            // aspect 0.01 counts as 0.05
    EXPECT_NEAR(at(px, 3, 3).a, 0.1f * 1.25f * 0.05f + 0.1f * 0.35f, 1e-6);
    logo(0, 1, 1, 1);
    EXPECT_EQ(draw()[0].a, 0.0f);  // no logo: no gap
}

TEST_F(BrandShader, TheLogoBesideATextLineEndsBeforeTheText) {
    // Text box from P (0.8, 0.4), 0.1 high; logo 0.125 high and wide, ending 0.035 before x 0.8.
    compile("void main() { vec2 P = toP( i_uv / maxUV );\n"
            "  fragColor = brandLogoBeside( P, vec2( 0.8, 0.4 ), 0.1 ) + brandLogoAfter( P, vec2( 0.8, 0.4 ), 0.1, 0.3 ); }\n");
    logo(1, 1, 1, 1);
    auto px = draw();
    auto pixelOf = [](float Px, float Py) { return std::pair<int, int>(static_cast<int>(Px / (16.0f / 9.0f) * W), static_cast<int>(Py * H)); };
    auto [bx, by] = pixelOf(0.70f, 0.45f);  // inside the logo before the text (0.64..0.765)
    EXPECT_TRUE(isLogo(at(px, bx, by)));
    auto [gx, gy] = pixelOf(0.785f, 0.45f);  // the gap
    EXPECT_EQ(at(px, gx, gy).a, 0.0f);
    auto [ax, ay] = pixelOf(1.2f, 0.45f);    // after a 0.3 wide text: 1.135..1.26
    EXPECT_TRUE(isLogo(at(px, ax, ay)));
    logo(1, 1, 0, 1);  // not "With Text": neither shows
    for (const RGBA& p : draw()) ASSERT_EQ(p.a, 0.0f);
}

TEST_F(BrandShader, TextLinesReadTheirAtlasRowUpright) {
    // Line 0 "_" in the built-in pixel font: ink only near the bottom of the line box.
    atlas_.configure(2048, 64, 16);
    const float width = atlas_.setRow(0, text::fontCatalogue().front(), "_");
    ASSERT_GT(width, 0.0f);
    glActiveTexture(GL_TEXTURE14);
    glBindTexture(GL_TEXTURE_2D, atlas_.texture());
    glActiveTexture(GL_TEXTURE0);
    compile("void main() { vec2 q = i_uv / maxUV;\n"
            "  fragColor = vec4( brandInk( 0, vec2( q.x * brandW( 0 ), q.y ) ), brandW( 0 ), brandW( 1 ), "
            "brandText( 1, toP( q ), vec2( 0.0 ), 1.0 ) ); }\n");
    const auto row = brand::brandRowFor(0, width);
    const float rows[4] = {row.x, row.y, row.z, row.w};
    glUniform4fv(program_.location("brandRow"), 1, rows);
    program_.set("brandLines", 1);
    auto px = draw();
    float bottom = 0.0f, top = 0.0f;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H / 4; ++y) bottom = std::max(bottom, at(px, x, y).r);
        for (int y = H / 2; y < H; ++y) top = std::max(top, at(px, x, y).r);
    }
    EXPECT_GT(bottom, 0.5f);
    EXPECT_EQ(top, 0.0f);
    EXPECT_FLOAT_EQ(at(px, 0, 0).g, width / 64.0f);
    EXPECT_EQ(at(px, 0, 0).b, 0.0f);  // line 1 does not exist
    EXPECT_EQ(at(px, 0, 0).a, 0.0f);
    program_.set("brandLines", 0);
    for (const RGBA& p : draw()) ASSERT_EQ(p.r + p.g, 0.0f);
}

}  // namespace
