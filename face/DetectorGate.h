// The process-wide gate that lets at most two detections run at the same time across all
// instances. A waiting worker wakes at least every 20 ms to see whether its instance is stopping.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace face {

class DetectorGate {
public:
    static constexpr int kMaxRunning = 2;

    // The one gate of the process, created on first use and never destroyed.
    static DetectorGate& shared();

    // Waits for a free place and takes it; false (no place taken) once `stopping` says so.
    // `stopping` is called with the gate's mutex held.
    bool enter(const std::function<bool()>& stopping);
    void leave();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
};

}  // namespace face
