/*
 * Supplies the default rendering of a one-input effect: validate the first texture, work out how
 * much of it is used, then draw the quad with the main program. `FirstInput` queries GL, so it
 * needs the context current.
 */
#include "ffgl/QuickEffect.h"

#include "ffgl/ScopedBindings.h"

namespace ffglqs {

Effect::Effect() {
    SetMinInputs(1);
    SetMaxInputs(1);
}

const FFGLTextureStruct* Effect::FirstInput(const ProcessOpenGLStruct* frame) {
    if (!frame || frame->numInputTextures < 1 || !frame->inputTextures) return nullptr;
    const FFGLTextureStruct* texture = frame->inputTextures[0];
    // A name the context does not know (never created, or deleted) fails like no texture at all.
    return texture && texture->Handle != 0 && glIsTexture(texture->Handle) ? texture : nullptr;
}

void Effect::MaxUV(const FFGLTextureStruct& t, float& u, float& v) {
    // A 1920 wide image in a 2048 wide texture gives u = 0.9375. A hardware size of 0 counts as
    // fully used, which avoids dividing by zero.
    u = t.HardwareWidth ? static_cast<float>(t.Width) / static_cast<float>(t.HardwareWidth) : 1.0f;
    v = t.HardwareHeight ? static_cast<float>(t.Height) / static_cast<float>(t.HardwareHeight) : 1.0f;
}

FFResult Effect::Render(ProcessOpenGLStruct* frame) {
    const FFGLTextureStruct* input = FirstInput(frame);
    if (!input) return ffgl::kFailure;
    float u, v;
    MaxUV(*input, u, v);
    // The program is bound before the `set` calls, which write to the program in use.
    ffgl::ScopedProgram program(MainProgram().id());
    ffgl::ScopedTextureUnit unit0(0, input->Handle);
    MainProgram().set("inputTexture", 0);
    MainProgram().set("maxUV", u, v);
    Quad().draw();
    return ffgl::kSuccess;
}

}  // namespace ffglqs
