// Stage "hist": the echo ring, up to four past input frames captured at an interval (the
// effect's Delay control when it has one), shown to the main pass newest first with their ages.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "framework/FXConfig.h"
#include "framework/FrameInput.h"
#include "framework/MainBindings.h"

#include <array>

namespace fx {

class EchoStage {
public:
    bool init(const FXConfig& config);
    void run(const FrameInput& in, const FXConfig& config, float delayControl, bool hasDelayControl);
    void release();
    // echoTex0..3, echoAge and echoCount on the main program, when the ring holds frames.
    void bindForMain(MainBindings& main, double now, int count) const;

private:
    bool ensure(Size size, int count);
    void capture(const FrameInput& in, int count, bool restart);

    ffgl::GlProgram copy_;
    Size size_;
    std::array<ffgl::RenderTarget, unit::kEchoes> echo_;
    std::array<double, unit::kEchoes> stamp_{};
    int write_ = 0;
    double lastCapture_ = -1.0;
};

}  // namespace fx
