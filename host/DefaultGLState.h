// What a host expects back from a plugin after every drawing call: the GL context in its default
// state. Lists, in words, everything that differs, and puts it all back.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace headless {

// `viewport` and `depthMask` are the values the host had set before the call.
std::vector<std::string> stateLeftChanged(GLuint hostFramebuffer, const GLint* viewport, GLboolean depthMask);

// Returns every piece of state `stateLeftChanged` looks at to its default (the host's framebuffer,
// viewport and depth writes), so that a fault is reported once, after the call that made it.
void restoreDefaultState(GLuint hostFramebuffer, const GLint* viewport, GLboolean depthMask);

}  // namespace headless
