#include "face/Face.h"

#include "face/LooksShader.h"

Face::Face() {
    SetupBrand("", "", false, 1, 0);
    EnablePreFixed(40, 24);
    SetupFX(faceLooksSource(), true, 0, 2);
}
