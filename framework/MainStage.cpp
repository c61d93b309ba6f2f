/*
 * Renders the main pass at reduced size in a pooled target and stretches the result over the
 * host's viewport. chooseScaled decides for the frame and takes the target; bindScaled and upscale
 * rely on it having returned true, with the main draw between them.
 */
#include "framework/MainStage.h"

#include "ffgl/ScopedBindings.h"
#include "framework/PassDrawing.h"
#include "framework/TextureUnits.h"
#include "fx_passes.h"

namespace fx {

bool MainStage::chooseScaled(const FrameInput& in, bool debris) {
    // Tested left to right: with debris, or from a scale of 0.999 up, no blit program is compiled
    // and no target acquired.
    if (!debris && in.scale < 0.999 && compileOnce(blit_, blitFailed_, fx_passes::blit_frag_glsl(), "blit") &&
        acquireScratch(scaled_, in.internal.width, in.internal.height))
        return true;
    releaseScratch(scaled_);  // back at full size: the pooled target is not held
    return false;
}

void MainStage::bindScaled(const FrameInput& in) {
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer(scaled_));
    glViewport(0, 0, in.internal.width, in.internal.height);
    ffgl::ScopedClearColor transparent(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void MainStage::upscale(const FrameInput& in) {
    glBindFramebuffer(GL_FRAMEBUFFER, in.hostFramebuffer);
    glViewport(in.viewport[0], in.viewport[1], in.viewport[2], in.viewport[3]);
    glUseProgram(blit_.id());
    bindSampler(blit_, "src", unit::kSource0, scratchTexture(scaled_));
    in.quad->draw();
}

void MainStage::release() {
    blit_.release();
    blitFailed_ = false;
    releaseScratch(scaled_);
}

}  // namespace fx
