#include "framework/FXBase.h"

// Placeholder until the common controls and shader assembly land: the effect code is used as is.
void FXBase::SetupFX(const std::string& effectCode, bool with3D, int autoMaterial, int maskKind) {
    SetFragmentShader(effectCode);
}
