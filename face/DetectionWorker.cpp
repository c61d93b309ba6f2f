/*
 * Runs face detection beside the render thread through a single picture slot. handOver() fills the
 * slot and wakes run(), which converts the picture, detects, and publishes a list under a new
 * generation number that takeNewer() compares with the caller's. detectMutex guards the slot, the
 * results and the stop flag. The slot counts as busy until its result is published, not just until
 * its picture is copied.
 */
#include "face/DetectionWorker.h"

#include "face/DetectorGate.h"
#include "face/DetectorRecords.h"
#include "platform/Platform.h"

#include <system_error>

namespace face {

bool DetectionWorker::start(DetectorCall detector, bool syncMode) {
    stop();
    {
        std::lock_guard<std::mutex> lock(detectMutex);
        stopWorker = false;
    }
    // A request left from the last stop would end the new thread's first detection early.
    runStop_.clear();
    try {
        thread_ = std::thread(&DetectionWorker::run, this, std::move(detector), syncMode);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void DetectionWorker::stop() {
    {
        // Setting the flag under the mutex means the worker cannot miss it between testing it and
        // starting to wait.
        std::lock_guard<std::mutex> lock(detectMutex);
        stopWorker = true;
    }
    pixelsReady.notify_all();
    runStop_.request();
    if (thread_.joinable()) thread_.join();
    published_.notify_all();
}

bool DetectionWorker::busy() {
    std::lock_guard<std::mutex> lock(detectMutex);
    return slotBusy;
}

// Call only while busy() is false: a picture handed over during a detection would be marked done
// along with the old one, without being looked at.
void DetectionWorker::handOver(std::vector<uint8_t> rgbaBottomFirst, int width, int height) {
    {
        std::lock_guard<std::mutex> lock(detectMutex);
        slotPixels = std::move(rgbaBottomFirst);
        slotWidth = width;
        slotHeight = height;
        slotBusy = true;
    }
    pixelsReady.notify_one();
}

bool DetectionWorker::takeNewer(uint64_t& seenGeneration, std::vector<FaceDetection>& out) {
    std::lock_guard<std::mutex> lock(detectMutex);
    if (resultGeneration == seenGeneration) return false;
    out = detections;
    seenGeneration = resultGeneration;
    return true;
}

bool DetectionWorker::waitUntilIdle(std::chrono::nanoseconds timeout) {
    std::unique_lock<std::mutex> lock(detectMutex);
    if (!thread_.joinable()) return !slotBusy;
    // The wait also ends on a stop, so the slot is tested again to tell a finished picture from an
    // abandoned one.
    return published_.wait_for(lock, timeout, [this] { return !slotBusy || stopWorker; }) && !slotBusy;
}

void DetectionWorker::run(DetectorCall detector, bool syncMode) {
    platform::lowerCurrentThreadPriority();
    std::vector<unsigned char> result(kResultBufferBytes, 0);
    std::vector<uint8_t> rgba, bgr;
    for (;;) {
        int w = 0, h = 0;
        {
            std::unique_lock<std::mutex> lock(detectMutex);
            while (!slotBusy) {
                if (stopWorker) return;
                pixelsReady.wait(lock);
            }
            if (stopWorker) return;
            rgba = slotPixels;
            w = slotWidth;
            h = slotHeight;
        }
        const bool sized = w > 0 && h > 0 && rgba.size() >= static_cast<size_t>(w) * h * 4;
        rgbaToBgrTopFirst(sized ? rgba.data() : nullptr, w, h, bgr);

        DetectorGate& gate = DetectorGate::shared();
        // The gate calls this with its own mutex held, so the locking order is gate first, then
        // detectMutex; entering the gate with detectMutex held could deadlock.
        if (!syncMode && !gate.enter([this] {
                std::lock_guard<std::mutex> lock(detectMutex);
                return stopWorker;
            }))
            return;
        int* found = nullptr;
        if (sized && detector) {
            try {
                found = detector(result.data(), bgr.data(), w, h, w * 3, runStop_);
            } catch (...) {
                found = nullptr;
            }
        }
        if (!syncMode) gate.leave();

        std::vector<FaceDetection> list =
            detectionsFromResult(found, w, h, strictFaces.load(std::memory_order_relaxed));
        {
            std::lock_guard<std::mutex> lock(detectMutex);
            detections = std::move(list);
            ++resultGeneration;
            slotBusy = false;
        }
        published_.notify_all();
    }
}

}  // namespace face
