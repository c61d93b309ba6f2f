// One instance's detection worker: a thread that waits for a picture in the shared slot, runs the
// detector on it (through the process-wide gate unless in sync mode), and publishes the list of
// detections. It never touches GL. Stopping ends a detection in flight through the detector's
// stop request and then joins the thread; the destructor stops too, so an instance that is
// destroyed without its GL clean-up leaves no thread behind.
#pragma once

#include "face/DetectorCall.h"
#include "face/FaceTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace face {

class DetectionWorker {
public:
    static constexpr size_t kResultBufferBytes = 36864;

    DetectionWorker() = default;
    ~DetectionWorker() { stop(); }
    DetectionWorker(const DetectionWorker&) = delete;
    DetectionWorker& operator=(const DetectionWorker&) = delete;

    // Starts the thread (stopping a running one first). False when no thread can be made.
    bool start(DetectorCall detector, bool syncMode);
    // Asks the thread to end, ends the detection it may be running, and joins it.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Render side.
    bool busy();
    void handOver(std::vector<uint8_t> rgbaBottomFirst, int width, int height);
    // Copies the newest published list when it is newer than `seenGeneration` (then updated).
    bool takeNewer(uint64_t& seenGeneration, std::vector<FaceDetection>& out);
    // Waits until the picture handed over has been published, at most `timeout`. Returns at once
    // (false) when no thread runs.
    bool waitUntilIdle(std::chrono::nanoseconds timeout);

    // The Strict_Faces switch the thread reads at each detection.
    std::atomic<bool> strictFaces{true};

private:
    void run(DetectorCall detector, bool syncMode);

    std::thread thread_;
    detector::RunStop runStop_;
    std::mutex detectMutex;
    std::condition_variable pixelsReady;
    std::condition_variable published_;
    std::vector<uint8_t> slotPixels;
    int slotWidth = 0, slotHeight = 0;
    bool slotBusy = false;
    bool stopWorker = false;
    std::vector<FaceDetection> detections;
    uint64_t resultGeneration = 0;
};

}  // namespace face
