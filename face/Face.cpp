#include "face/Face.h"

#include "face_shaders.h"

Face::Face() { SetFragmentShader(std::string(face_shaders::looks_glsl())); }
