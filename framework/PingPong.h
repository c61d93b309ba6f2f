// A history kept in two render targets used alternately, with the warm-up counter that keeps a
// pass from blending with an empty history during its first two frames.
#pragma once

#include "ffgl/RenderTarget.h"

namespace fx {

struct PingPong {
    ffgl::RenderTarget target[2];
    int index = 0;  // target[index] holds the newest frame
    int warmup = 2;

    // (Re)creates both targets; cleared to transparent black when asked. Restarts the warm-up.
    bool create(int width, int height, GLenum format, bool clear) {
        release();
        for (auto& t : target) {
            if (!t.create(width, height, format)) {
                release();
                return false;
            }
            if (clear) t.clear();
        }
        index = 0;
        warmup = 2;
        return true;
    }
    void release() {
        target[0].release();
        target[1].release();
    }
    bool ready() const { return target[0].ready() && target[1].ready(); }
    ffgl::RenderTarget& newest() { return target[index]; }
    const ffgl::RenderTarget& newest() const { return target[index]; }
    ffgl::RenderTarget& other() { return target[index ^ 1]; }
    // 1 once the history holds real frames.
    float warm() const { return warmup < 1 ? 1.0f : 0.0f; }
    // After a pass wrote other(): it becomes the newest.
    void advance() {
        index ^= 1;
        if (warmup > 0) --warmup;
    }
};

}  // namespace fx
