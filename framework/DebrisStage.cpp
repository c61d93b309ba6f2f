/*
 * Decides whether debris runs in a frame and, if so, sends the main pass into an off-screen
 * capture that is then combined with the pieces. The order is prepare, bindCapture, the main pass,
 * run. bindCapture and run rely on a prepare that returned true, since that is what acquires the
 * capture.
 */
#include "framework/DebrisStage.h"

#include "ffgl/ScopedBindings.h"
#include "framework/DebrisMaterial.h"

namespace fx {
namespace {

int materialRow(const FrameInput& in, int autoMaterial) {
    return debrisMaterialRow(in.controls->option("Material"), autoMaterial);
}

}  // namespace

bool DebrisStage::prepare(const FrameInput& in, int autoMaterial) {
    const bool wanted = materialRow(in, autoMaterial) >= 0 && in.control("Debris") > 0.001f;
    // Evaluated left to right, so unwanted debris makes no programs or textures; a failure at
    // either step gives the capture back below.
    if (wanted && debris_.prepare() && acquireScratch(capture_, in.internal.width, in.internal.height)) return true;
    releaseScratch(capture_);
    return false;
}

void DebrisStage::bindCapture(Size internal) {
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer(capture_));
    glViewport(0, 0, internal.width, internal.height);
    ffgl::ScopedClearColor transparent(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void DebrisStage::run(const FrameInput& in, FieldStage& fields, int autoMaterial) {
    DebrisFrame frame;
    frame.capture = scratchTexture(capture_);
    frame.width = in.internal.width;
    frame.height = in.internal.height;
    frame.field = fields.field();
    frame.physics = fields.physics();
    frame.motion = fields.motion();
    frame.dt = fields.dt();
    frame.amount = in.control("Debris");
    frame.inertia = in.control("Inertia");
    frame.collide = in.control("Collide");
    frame.ground = in.control("Ground");
    frame.material = materialRow(in, autoMaterial);
    debris_.simulate(frame, *in.quad);

    // The simulation draws into its own targets, so the host's framebuffer and viewport are set
    // again before the final draw.
    glBindFramebuffer(GL_FRAMEBUFFER, in.hostFramebuffer);
    glViewport(in.viewport[0], in.viewport[1], in.viewport[2], in.viewport[3]);
    debris_.draw(frame, *in.quad);
}

void DebrisStage::release() {
    debris_.release();  // and forgets a failed compile
    releaseScratch(capture_);
}

}  // namespace fx
