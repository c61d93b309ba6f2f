#include "face/DetectorGate.h"

#include <chrono>
#include <new>

namespace face {

DetectorGate& DetectorGate::shared() {
    // Never destroyed: a worker of an instance the host never removed may still pass through it
    // while static objects are destroyed at process exit. Kept in the module's static storage,
    // not on the heap, so that unloading the module leaves no allocation behind.
    alignas(DetectorGate) static unsigned char storage[sizeof(DetectorGate)];
    static DetectorGate* const gate = new (storage) DetectorGate;
    return *gate;
}

bool DetectorGate::enter(const std::function<bool()>& stopping) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stopping()) return false;
        if (running_ < kMaxRunning) break;
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    ++running_;
    return true;
}

void DetectorGate::leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
    }
    changed_.notify_all();
}

}  // namespace face
