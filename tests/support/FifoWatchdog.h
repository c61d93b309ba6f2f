// Turns a test that would block for ever on opening a FIFO into a failure: when the watched work
// has not finished within the time limit, the watchdog opens the FIFO's other end once, which
// lets a blocked open (for reading or for writing) return, and records the time-out. Broken pipes
// are ignored from then on, so a writer let through this way fails its write instead of ending
// the process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orvtest {

class FifoWatchdog {
public:
    FifoWatchdog(std::string fifo, std::chrono::milliseconds limit = std::chrono::seconds(10));
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Ends the watch; true when the work had to be let through (it was blocked on the FIFO).
    bool finish();

private:
    std::string fifo_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool timedOut_ = false;
    std::thread thread_;
};

}  // namespace orvtest
