// A request, made from another thread, that a detection in flight end early. A run that can be
// ended installs an end hook for as long as it runs; a request calls it at once (or the hook's
// constructor does, when the request came first). A request stays until cleared, so no later run
// starts either. Header only: the build that links the original detector library uses it too.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace detector {

class RunStop {
public:
    RunStop() = default;
    RunStop(const RunStop&) = delete;
    RunStop& operator=(const RunStop&) = delete;

    // Thread-safe.
    void request() {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_.store(true, std::memory_order_release);
        if (end_) end_();
    }
    void clear() { requested_.store(false, std::memory_order_release); }
    // Takes no lock, so an end hook's own waits may read it.
    bool requested() const { return requested_.load(std::memory_order_acquire); }

    // Installs `end` on `stop` (which may be null: nothing to install) for its lifetime.
    class Hook {
    public:
        Hook(RunStop* stop, std::function<void()> end) : stop_(stop) {
            if (!stop_) return;
            std::lock_guard<std::mutex> lock(stop_->mutex_);
            stop_->end_ = std::move(end);
            if (stop_->requested() && stop_->end_) stop_->end_();
        }
        ~Hook() {
            if (!stop_) return;
            std::lock_guard<std::mutex> lock(stop_->mutex_);
            stop_->end_ = nullptr;
        }
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

    private:
        RunStop* stop_;
    };

private:
    std::atomic<bool> requested_{false};
    std::mutex mutex_;  // guards end_, and is held while it is called
    std::function<void()> end_;
};

}  // namespace detector
