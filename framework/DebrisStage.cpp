// The debris stage of the frame pipeline: whether debris runs this frame, the effect capture the
// main pass draws into then, and the passes that turn it into the frame's output.
#include "framework/DebrisMaterial.h"
#include "framework/FXBase.h"

int FXBase::DebrisMaterialRow() const {
    return fx::debrisMaterialRow(OptionIndex("Material", 0), config_.autoMaterial);
}

bool FXBase::PrepareDebris(fx::Size internal) {
    const bool wanted = DebrisMaterialRow() >= 0 && ParamValue("Debris", 0.0f) > 0.001f;
    if (wanted && debris_.prepare() && fx::acquireScratch(effectCapture_, internal.width, internal.height))
        return true;
    fx::releaseScratch(effectCapture_);  // without debris the pooled target is not held
    return false;
}

void FXBase::CaptureMainPass(fx::Size internal) {
    glBindFramebuffer(GL_FRAMEBUFFER, fx::scratchFramebuffer(effectCapture_));
    glViewport(0, 0, internal.width, internal.height);
    GLfloat hostClear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, hostClear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(hostClear[0], hostClear[1], hostClear[2], hostClear[3]);
}

void FXBase::RunDebrisStage(fx::Size internal, GLuint hostFramebuffer, const GLint hostViewport[4]) {
    fx::DebrisFrame frame;
    frame.capture = fx::scratchTexture(effectCapture_);
    frame.width = internal.width;
    frame.height = internal.height;
    frame.field = smoothed_.newest().texture();
    frame.physics = physicsPair_.newest().texture();
    frame.motion = config_.motionFieldOn && motion_.ready() ? motionPair_.newest().texture() : 0;
    frame.dt = dt_;
    frame.amount = ParamValue("Debris", 0.0f);
    frame.inertia = ParamValue("Inertia", 1.0f);
    frame.collide = ParamValue("Collide", 1.0f);
    frame.ground = ParamValue("Ground", 1.0f);
    frame.material = DebrisMaterialRow();
    debris_.simulate(frame, Quad());

    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
    debris_.draw(frame, Quad());
}
