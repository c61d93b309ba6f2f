#include "face/Face.h"

#include "face_shaders.h"

Face::Face() { SetupFX(std::string(face_shaders::looks_glsl()), true, 0, 2); }
