// The per-frame copy of a downscaled input picture from the GPU to the detection worker: drawn
// into a small target, read into a pixel-pack buffer behind a fence, and handed over once the
// fence has signalled, never stalling the render thread outside sync mode. Render thread only;
// release() frees the GL objects (the destructor makes no GL call).
#pragma once

#include "face/DetectionBudget.h"
#include "face/DetectionWorker.h"
#include "ffgl/FFGLTypes.h"
#include "ffgl/GlObject.h"
#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "ffgl/ScreenQuad.h"

#include <GL/glew.h>

#include <cstdint>

namespace face {

// The picture size for a viewport and a `Detection` option (clamped to 0..4): scaled down to the
// option's pixel budget, never up; the width a multiple of 4, both sides at least 64.
ReadbackSize readbackSizeFor(int viewportWidth, int viewportHeight, int detectionOption);

constexpr int64_t kReadbackSpacingNs = 40000000;
constexpr uint64_t kSyncTimeoutNs = 5000000000ull;

class FrameReadback {
public:
    FrameReadback() = default;
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    bool compile();
    void release();

    struct Frame {
        const FFGLTextureStruct* input = nullptr;
        int viewportWidth = 0, viewportHeight = 0;
        int detectionOption = 1;
        int64_t now = 0;  // monotonic nanoseconds
        bool sync = false;
        // In sync mode, the most the frame waits for the fence and the worker together.
        uint64_t syncTimeoutNs = kSyncTimeoutNs;
    };
    // One frame's step: poll the readback in flight, or start a new one when the worker is free
    // and the last one is at least 40 ms old (in sync mode: always, then wait for the detections).
    void perFrame(const Frame& frame, DetectionWorker& worker, const ffgl::ScreenQuad& quad);

    // What happened so far, for tests and benchmarks.
    int readbacksIssued() const { return issued_; }
    int fencePolls() const { return polls_; }
    bool inFlight() const { return fence_.ready(); }
    ReadbackSize lastSize() const { return {fenceWidth_, fenceHeight_}; }
    // The longest time-out any fence poll was given (0: no poll ever waited).
    uint64_t longestFenceWaitNs() const { return longestFenceWaitNs_; }
    // The GL objects behind the readback in flight, for tests that make its GL calls fail.
    GLuint packBufferId() const { return packBuffer_.id(); }
    GLsync fenceId() const { return fence_.id(); }

private:
    bool issue(const Frame& frame, const ffgl::ScreenQuad& quad);
    bool poll(uint64_t timeoutNs, GLint packBinding, DetectionWorker& worker);

    ffgl::GlProgram program_;
    ffgl::RenderTarget target_;
    ffgl::GlBuffer packBuffer_;
    size_t packBytes_ = 0;
    ffgl::GlFence fence_;
    int fenceWidth_ = 0, fenceHeight_ = 0;
    int64_t lastReadbackNs_ = 0;
    bool everIssued_ = false;
    int issued_ = 0, polls_ = 0;
    uint64_t longestFenceWaitNs_ = 0;
};

}  // namespace face
