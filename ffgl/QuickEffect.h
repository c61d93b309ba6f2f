// An effect: exactly one input frame; its default render draws the input through the main program.
#pragma once

#include "ffgl/QuickPlugin.h"

namespace ffglqs {

class Effect : public Plugin {
public:
    Effect();

    // The host's first input texture, or null when the frame has none.
    static const FFGLTextureStruct* FirstInput(const ProcessOpenGLStruct* frame);
    // Used fraction of an input texture: (width / hardware width, height / hardware height).
    static void MaxUV(const FFGLTextureStruct& texture, float& u, float& v);

protected:
    // Binds the input to unit 0, sets `inputTexture` and `maxUV`, draws the quad with the main
    // program. Fails without an input texture.
    FFResult Render(ProcessOpenGLStruct* frame) override;
};

}  // namespace ffglqs
