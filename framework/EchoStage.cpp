/*
 * Keeps a ring of earlier input pictures with their capture times and hands them to the main pass
 * as textures and ages. run copies the input into the next slot when the interval has passed, or
 * into all slots in use on a restart; bindForMain then reads the ring. A negative lastCapture_
 * means nothing has been captured yet.
 */
#include "framework/EchoStage.h"

#include "framework/PassDrawing.h"
#include "fx_passes.h"

#include <algorithm>

namespace fx {

bool EchoStage::init(const FXConfig& config) {
    return config.historyCount <= 0 ||
           copy_.compile(fx_passes::analysis_vert_glsl(), fx_passes::copy_frag_glsl(), "copy");
}

void EchoStage::release() {
    copy_.release();
    for (auto& e : echo_) e.release();
    size_ = Size{};
    lastCapture_ = -1.0;
}

// True when the ring was made anew (its size is 0 x 0 when that failed).
bool EchoStage::ensure(Size size, int count) {
    if (size == size_ && echo_[0].ready()) return false;
    for (auto& e : echo_) e.release();
    size_ = size;
    for (int i = 0; i < count; ++i) {
        if (!echo_[i].create(size.width, size.height, GL_RGBA8)) {
            // A size of 0 x 0 makes run and bindForMain skip the ring, and the mismatch makes the
            // next call try again.
            size_ = Size{};
            break;
        }
    }
    return true;
}

void EchoStage::run(const FrameInput& in, const FXConfig& config, float delayControl, bool hasDelayControl) {
    const int n = config.historyCount;
    if (n <= 0 || !copy_.ready()) return;
    const bool created = ensure(cappedSize(in.width(), in.height(), config.historyScale), n);
    const double interval = hasDelayControl ? std::max(delayControl, 0.02f) : config.historyInterval;
    // Old pictures are dropped on the first capture, when time runs backwards, after a gap of over
    // 1.5, or when the textures are new.
    const bool restart = lastCapture_ < 0.0 || in.now < lastCapture_ || in.now - lastCapture_ > 1.5 || created;
    if (size_.width <= 0 || !(restart || in.now - lastCapture_ >= interval)) return;
    capture(in, n, restart);
}

void EchoStage::capture(const FrameInput& in, int count, bool restart) {
    glUseProgram(copy_.id());
    bindSampler(copy_, "inputTexture", unit::kSource0, in.texture);
    copy_.set("maxUV", in.maxU, in.maxV);
    if (restart) {
        for (int i = 0; i < count; ++i) {
            drawInto(echo_[i], *in.quad);
            stamp_[i] = in.now;
        }
        write_ = 0;
    } else {
        drawInto(echo_[write_], *in.quad);
        stamp_[write_] = in.now;
        // This is now the oldest slot and the next to be overwritten; with a count of 4, slot 3
        // wraps to 0.
        write_ = (write_ + 1) % count;
    }
    lastCapture_ = in.now;
    unbindUnits({unit::kSource0});
}

void EchoStage::bindForMain(MainBindings& main, double now, int count) const {
    if (count <= 0 || size_.width <= 0) return;
    static const char* const names[unit::kEchoes] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
    float ages[unit::kEchoes];
    for (int i = 0; i < unit::kEchoes; ++i) {
        const int slot = echoSlot(i, count, write_);
        main.bind(unit::kEcho0 + i, echo_[slot].texture(), names[i]);
        // A picture stamped 9.25 and read at 10.0 has age 0.75; a stamp later than now gives 0.
        ages[i] = static_cast<float>(std::max(0.0, now - stamp_[slot]));
    }
    main.program.set("echoAge", ages[0], ages[1], ages[2], ages[3]);
    main.program.set("echoCount", count);
}

}  // namespace fx
