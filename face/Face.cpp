#include "face/Face.h"

#include "face_shaders.h"

Face::Face() {
    SetupBrand("", "", false, 1, 0);
    EnablePreFixed(40, 24);
    SetupFX(std::string(face_shaders::looks_glsl()), true, 0, 2);
}
