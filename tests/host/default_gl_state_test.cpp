// The host's check of the GL state a plugin hands back, and its return to the default state.
#include "GLTest.h"
#include "host/DefaultGLState.h"

#include <string>

namespace {

using DefaultGLState = orvtest::GLTest;

// Starts from a state the check accepts, disturbs eleven things, expects one line for each, then
// expects none after the restore.
TEST_F(DefaultGLState, NamesEveryBindingLeftBehindAndPutsItAllBack) {
    GLuint fbo = 0, target = 0, textures[3] = {}, buffer = 0, vertexArray = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // The framebuffer keeps its attachment without this binding, which would itself count as a
    // texture left bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLint viewport[4] = {0, 0, 4, 4};
    glViewport(0, 0, 4, 4);
    // Nothing may be reported yet, or the count further down would mix in what the setup left.
    ASSERT_TRUE(headless::stateLeftChanged(fbo, viewport, GL_TRUE).empty());

    // What a careless plugin might leave: one line each.
    glGenTextures(3, textures);
    glGenBuffers(1, &buffer);
    glGenVertexArrays(1, &vertexArray);
    // Unit 2 is chosen last and so stays the active one, while the texture on unit 5 shows that
    // the check looks beyond the active unit.
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_3D, textures[1]);
    glBindTexture(GL_TEXTURE_CUBE_MAP, textures[2]);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glEnable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDepthMask(GL_FALSE);
    // Only the read side moves to 0; drawing stays on fbo, so a single framebuffer line is
    // expected.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glViewport(0, 0, 2, 2);
    const auto changed = headless::stateLeftChanged(fbo, viewport, GL_TRUE);
    const std::string expected[] = {
        "active texture unit 2",
        "3D texture " + std::to_string(textures[1]) + " bound on unit 2",
        "cube-map texture " + std::to_string(textures[2]) + " bound on unit 2",
        "texture " + std::to_string(textures[0]) + " bound on unit 5",
        "vertex array " + std::to_string(vertexArray) + " bound",
        "pixel-unpack buffer " + std::to_string(buffer) + " bound",
        "blending on", "polygon mode not fill", "depth writes changed", "read framebuffer 0 bound", "viewport changed",
    };
    std::string all;
    for (const auto& s : changed) all += s + "\n";
    // Equal counts plus every expected line found rule out extras, in whatever order the lines
    // come. The added newline keeps "unit 2" from matching "unit 25".
    EXPECT_EQ(changed.size(), std::size(expected)) << all;
    for (const auto& e : expected) EXPECT_NE(all.find(e + "\n"), std::string::npos) << e << " not in\n" << all;

    headless::restoreDefaultState(fbo, viewport, GL_TRUE);
    for (const auto& s : headless::stateLeftChanged(fbo, viewport, GL_TRUE)) ADD_FAILURE() << "still changed: " << s;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(3, textures);
    glDeleteTextures(1, &target);
    glDeleteFramebuffers(1, &fbo);
}

}  // namespace
