// The texture units a pass binds on the way to its draw, remembered so that they are all let go
// afterwards.
#pragma once

#include "ffgl/GlProgram.h"
#include "framework/PassDrawing.h"
#include "framework/TextureUnits.h"

#include <vector>

namespace fx {

struct MainBindings {
    ffgl::GlProgram& program;
    std::vector<int> units;

    // Binds a texture on a unit and points the sampler `name` at it.
    void bind(int unit, GLuint texture, const char* name) {
        bindSampler(program, name, unit, texture);
        units.push_back(unit);
    }
    // Unbinds every unit bound so far.
    void unbindAll() {
        for (int unit : units) bindUnit(unit, 0);
        units.clear();
    }
};

}  // namespace fx
