/*
 * Checks that the context the GL tests run on reports OpenGL 4.1 or later, and that an RGBA8
 * texture attached to a framebuffer can be cleared and read back with the expected bytes.
 */
#include "GLTest.h"

namespace {
using HeadlessContextTest = orvtest::GLTest;

TEST_F(HeadlessContextTest, OffersOpenGL41CoreAndRendersIntoAFramebuffer) {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_TRUE(major > 4 || (major == 4 && minor >= 1)) << major << "." << minor;

    GLuint texture = 0, fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto px = orvtest::readPixels(fbo, 1, 1, 1, 1);
    EXPECT_EQ(px[0], 255);
    // Half of 255 is 127.5, which may be stored as 127 or 128, so this channel gets a tolerance of
    // 1 while 0 and 1 convert exactly.
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, 0);
}
}  // namespace
