#include "FifoWatchdog.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace orvtest {

FifoWatchdog::FifoWatchdog(std::string fifo, std::chrono::milliseconds limit) : fifo_(std::move(fifo)) {
    thread_ = std::thread([this, limit] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
        timedOut_ = true;
        std::signal(SIGPIPE, SIG_IGN);
        // Reading and writing at once never blocks, and counts as the partner a blocked open waits for.
        const int fd = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
}

FifoWatchdog::~FifoWatchdog() { finish(); }

bool FifoWatchdog::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    if (thread_.joinable()) thread_.join();
    return timedOut_;
}

}  // namespace orvtest
