// What a host expects back from a plugin after every drawing call: the GL context in its default
// state. Lists, in words, everything that differs.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace headless {

// `viewport` and `depthMask` are the values the host had set before the call.
std::vector<std::string> stateLeftChanged(GLuint hostFramebuffer, const GLint* viewport, GLboolean depthMask);

}  // namespace headless
