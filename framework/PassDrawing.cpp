/*
 * Pairs each fragment text with one shared vertex shader and tries the compile once until the
 * failure flag is cleared.
 */
#include "framework/PassDrawing.h"

#include "fx_passes.h"

namespace fx {

bool compileOnce(ffgl::GlProgram& program, bool& failed, std::string_view fragment, const char* label) {
    if (program.ready()) return true;
    if (failed) return false;
    failed = !program.compile(fx_passes::analysis_vert_glsl(), fragment, label);
    return !failed;
}

}  // namespace fx
