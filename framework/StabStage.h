// Stage "stab": the stabilised input (temporal smoothing of the host input, when the scope is a
// person with smoothing on or motion reveal is on) and the motion reveal history read from it.
#pragma once

#include "ffgl/GlProgram.h"
#include "framework/FrameInput.h"
#include "framework/PingPong.h"

namespace fx {

class StabStage {
public:
    bool init();
    // Stabilises the input (then in.texture is the stabilised picture) and updates the reveal.
    void run(FrameInput& in, bool frameworkMotion, float dt);
    void release();

    // The reveal history's newest texture, 0 when there is none.
    GLuint reveal() const { return revealPair_.ready() ? revealPair_.newest().texture() : 0; }

private:
    bool ensure(Size size);
    void drawReveal(const FrameInput& in, float dt);

    ffgl::GlProgram stab_, reveal_;
    bool revealFailed_ = false;
    Size size_;
    PingPong stabPair_, revealPair_;
    bool stabWasActive_ = false, revealWasActive_ = false;
};

}  // namespace fx
