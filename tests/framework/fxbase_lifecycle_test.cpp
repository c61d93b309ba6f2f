// One effect instance through GL set-up, frames, teardown and a second set-up.
#include "GLTest.h"
#include "framework/FXBase.h"

#include <vector>

namespace {

class PassThrough : public FXBase {
public:
    PassThrough() { SetFragmentShader("void main() { fragColor = texture(inputTexture, i_uv).bgra; }\n"); }
    using FXBase::Clean;
};

class FXBaseLifecycle : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        const unsigned char texel[4] = {10, 20, 30, 255};
        glGenTextures(1, &input_);
        glBindTexture(GL_TEXTURE_2D, input_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenTextures(1, &outTexture_);
        glBindTexture(GL_TEXTURE_2D, outTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outTexture_, 0);
        glViewport(0, 0, 4, 4);
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &outTexture_);
        glDeleteTextures(1, &input_);
        GLTest::TearDown();
    }
    bool drawFrame(PassThrough& effect) {
        glClearColor(0, 0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glClear(GL_COLOR_BUFFER_BIT);
        FFGLTextureStruct texture{1, 1, 1, 1, input_};
        FFGLTextureStruct* inputs[] = {&texture};
        ProcessOpenGLStruct frame{1, inputs, fbo_};
        bool ok = effect.ProcessOpenGL(&frame) == ffgl::kSuccess;
        glUseProgram(0);
        return ok;
    }
    std::vector<uint8_t> centre() { return orvtest::readPixels(fbo_, 2, 2, 1, 1); }

    GLuint input_ = 0, outTexture_ = 0, fbo_ = 0;
};

TEST_F(FXBaseLifecycle, SetUpTeardownAndSetUpAgainDrawTheSame) {
    PassThrough effect;
    FFGLViewportStruct viewport{0, 0, 4, 4};
    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    ASSERT_TRUE(drawFrame(effect));
    auto first = centre();
    EXPECT_EQ(first, (std::vector<uint8_t>{30, 20, 10, 255}));

    EXPECT_EQ(effect.DeInitGL(), ffgl::kSuccess);
    EXPECT_FALSE(drawFrame(effect));  // no frame without GL set-up
    effect.Clean();                   // a second clean is harmless

    ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
    ASSERT_TRUE(drawFrame(effect));
    EXPECT_EQ(centre(), first);
    EXPECT_EQ(effect.Time().frame, 2);  // frames count on across set-ups
    EXPECT_EQ(effect.DeInitGL(), ffgl::kSuccess);
}

TEST_F(FXBaseLifecycle, DestroyingAnInstanceWithoutTeardownMakesNoGLCall) {
    auto* effect = new PassThrough();
    FFGLViewportStruct viewport{0, 0, 4, 4};
    ASSERT_EQ(effect->InitGL(&viewport), ffgl::kSuccess);
    delete effect;  // a host that gives up after a failed frame: memory only, no GL call, no crash
}

}  // namespace
