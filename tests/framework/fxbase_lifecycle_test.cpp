// One effect instance through GL set-up, frames, teardown and a second set-up.
#include "GLTest.h"
#include "HostFrame.h"
#include "framework/FXBase.h"

#include <memory>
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
        const uint8_t texel[4] = {10, 20, 30, 255};
        host_ = std::make_unique<orvtest::HostFrame>(4, 4, GL_RGBA8, texel);
    }
    void TearDown() override {
        host_.reset();
        GLTest::TearDown();
    }
    bool drawFrame(PassThrough& effect) { return host_->process(effect); }
    std::vector<uint8_t> centre() { return orvtest::readPixels(host_->framebuffer(), 2, 2, 1, 1); }

    std::unique_ptr<orvtest::HostFrame> host_;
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
