/*
 * Gives the GL tests one lazily created headless context and reads results back as RGBA. SetUp
 * makes that context current and drains stale errors, so that TearDown can blame an error on the
 * test that just ran. Both read functions need a current context and put back the read framebuffer
 * they found.
 */
#include "GLTest.h"

#include "host/HeadlessContext.h"

namespace orvtest {

bool useSharedGLContext() {
    static headless::Context* context = [] {
        auto* c = new headless::Context();  // lives for the process: tests end with exit()
        if (!c->create()) {
            ADD_FAILURE() << "headless GL context: " << c->error();
        }
        return c;
    }();
    return context->makeCurrent();
}

void GLTest::SetUp() {
    ASSERT_TRUE(useSharedGLContext());
    // Each glGetError call clears and returns one flag, so the loop runs until none is left. The
    // assertion above returns first when no context could be made current.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GLTest::TearDown() { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

std::vector<uint8_t> readPixels(GLuint framebuffer, int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Goes back to GL's default of 4, not to a saved value.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

std::vector<float> readTextureFloat(GLuint texture, int width, int height) {
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    GLuint fbo = 0;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

}  // namespace orvtest
