/*
 * Moves one downscaled picture at a time from the GPU to the detection worker. perFrame either
 * polls the fence of the readback in flight or, with none pending, lets issue draw, read and fence
 * a new one. poll then maps the pack buffer, copies the pixels and hands them over. The fence
 * doubles as the "in flight" flag, so the buffer is not written again before it has been read or
 * given up.
 */
#include "face/FrameReadback.h"

#include "fx_passes.h"
#include "ffgl/ScopedBindings.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace face {

ReadbackSize readbackSizeFor(int viewportWidth, int viewportHeight, int detectionOption) {
    const int last = static_cast<int>(std::size(kDetectionBudgets)) - 1;
    return readbackSize(viewportWidth, viewportHeight, kDetectionBudgets[std::clamp(detectionOption, 0, last)].pixels);
}

bool FrameReadback::compile() {
    if (program_.ready()) return true;
    // The framework's copy of the visible input serves: pass-through quad, input sampled at uv x maxUV.
    return program_.compile(fx_passes::analysis_vert_glsl(), fx_passes::copy_frag_glsl(), "face readback");
}

void FrameReadback::release() {
    program_.release();
    target_.release();
    fence_.release();
    packBuffer_.release();
    // The next buffer starts without storage; a stale size here would make issue skip glBufferData
    // for it.
    packBytes_ = 0;
}

void FrameReadback::perFrame(const Frame& frame, DetectionWorker& worker, const ffgl::ScreenQuad& quad) {
    const bool busy = worker.busy();
    GLint packBinding = 0;
    if (fence_.ready()) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBinding);
        // While the worker is busy the finished picture simply waits in the pack buffer, and the
        // pending fence keeps a new readback from starting.
        if (!busy) poll(0, packBinding, worker);
        return;
    }
    if (busy) return;
    // everIssued_ lets the first readback through whatever the clock says. After one at 100 ms, a
    // frame at 120 ms is skipped and one at 140 ms goes ahead.
    if (!frame.sync && everIssued_ && frame.now - lastReadbackNs_ < kReadbackSpacingNs) return;
    if (!frame.input || !program_.ready() || !quad.ready()) return;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBinding);
    const bool issued = issue(frame, quad);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBinding));
    if (!issued || !frame.sync) return;
    // One bound for the fence and the worker together.
    const int64_t started = platform::monotonicNanoseconds();
    // On a time-out the fence stays pending, and later frames poll it without waiting.
    if (!poll(frame.syncTimeoutNs, packBinding, worker)) return;
    // With a bound of 5 s and 2 s spent on the fence, the worker gets at most 3 s.
    const int64_t left = static_cast<int64_t>(frame.syncTimeoutNs) - (platform::monotonicNanoseconds() - started);
    if (left > 0) worker.waitUntilIdle(std::chrono::nanoseconds(left));
}

bool FrameReadback::issue(const Frame& frame, const ffgl::ScreenQuad& quad) {
    const ReadbackSize size = readbackSizeFor(frame.viewportWidth, frame.viewportHeight, frame.detectionOption);
    if (!target_.ready() || target_.width() != size.width || target_.height() != size.height) {
        target_.release();
        if (!target_.create(size.width, size.height, GL_RGBA8)) return false;
    }
    if (!packBuffer_.ready() && !packBuffer_.create()) return false;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_.id());
    const size_t bytes = static_cast<size_t>(size.width) * size.height * 4;
    if (packBytes_ != bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        packBytes_ = bytes;
    }
    {
        ffgl::ScopedViewport keepViewport(0, 0, size.width, size.height);
        ffgl::ScopedFramebuffer keepFramebuffer(target_.framebuffer());
        ffgl::ScopedProgram keepProgram(program_.id());
        ffgl::ScopedTextureUnit keepUnit(0, frame.input->Handle);
        program_.set("inputTexture", 0);
        const auto& in = *frame.input;
        // The picture may fill only part of its texture: 1920 used of 2048 gives 0.9375, which
        // keeps the padding out of the copy.
        program_.set("maxUV", in.HardwareWidth ? static_cast<float>(in.Width) / in.HardwareWidth : 1.0f,
                     in.HardwareHeight ? static_cast<float>(in.Height) / in.HardwareHeight : 1.0f);
        quad.draw();
        GLint alignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        // Rows must follow each other without padding to match the width x height x 4 bytes
        // allocated; the host's alignment is put back afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // With a pack buffer bound, the null pointer is offset 0 in it, and the call need not wait
        // for the pixels.
        glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    }
    fence_.insert();
    // Kept with the fence because the viewport or option may have changed by the time poll reads
    // the buffer.
    fenceWidth_ = size.width;
    fenceHeight_ = size.height;
    lastReadbackNs_ = frame.now;
    everIssued_ = true;
    ++issued_;
    return fence_.ready();
}

bool FrameReadback::poll(uint64_t timeoutNs, GLint packBinding, DetectionWorker& worker) {
    ++polls_;
    longestFenceWaitNs_ = std::max(longestFenceWaitNs_, timeoutNs);
    // The flush bit gets the fence to the GPU; without it, polls with a zero time-out might never
    // see it signal.
    const GLenum wait = glClientWaitSync(fence_.id(), GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNs);
    if (wait == GL_TIMEOUT_EXPIRED) return false;
    // Dropped on failure as well as on success, so a failed wait cannot block later readbacks.
    fence_.release();
    if (wait == GL_WAIT_FAILED) return false;
    const size_t bytes = static_cast<size_t>(fenceWidth_) * fenceHeight_ * 4;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_.id());
    const void* mapped =
        bytes <= packBytes_ ? glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT)
                            : nullptr;
    if (!mapped) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBinding));
        return false;
    }
    // Copied out first, as the mapped pointer is invalid after glUnmapBuffer.
    std::vector<uint8_t> pixels(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + bytes);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    worker.handOver(std::move(pixels), fenceWidth_, fenceHeight_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBinding));
    return true;
}

}  // namespace face
