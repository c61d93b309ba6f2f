// Shared headless GL context for the GL tests: one context per test process, made current on the
// test thread. Frames are tiny so software rendering stays fast.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orvtest {

// Makes the process's shared headless context current; false (with a gtest failure) when none.
bool useSharedGLContext();

// Fixture: every test starts with the shared context current and no GL error pending, and fails
// when it leaves a GL error behind.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// RGBA8 pixels of a rectangle of the given framebuffer, bottom row first.
std::vector<uint8_t> readPixels(GLuint framebuffer, int x, int y, int width, int height);
// RGBA float pixels of a rectangle of a texture (attached to a temporary framebuffer).
std::vector<float> readTextureFloat(GLuint texture, int width, int height);

}  // namespace orvtest
