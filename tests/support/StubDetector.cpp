/*
 * Imitates a face detector: call() returns a function that waits while held, then writes the
 * chosen faces as 16-bit records behind a count. The stub and the functions it hands out share one
 * State through a shared_ptr, so a function stays usable after the stub is gone. One mutex guards
 * that state, and its condition variable wakes waiting calls on release() or a stop request. The
 * faces are read after the wait, so a change made during a hold reaches the calls already waiting.
 */
#include "StubDetector.h"

#include "face/detector/FaceDetectCnn.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace orvtest {

struct StubDetector::State {
    std::mutex mutex;
    std::condition_variable released;
    std::vector<StubFace> faces;
    bool held = false;
    std::chrono::milliseconds holdLimit{0};
    bool whiteBox = false;
    int calls = 0, running = 0, mostAtOnce = 0, stopped = 0, outwaited = 0;
};

namespace {

std::vector<StubFace> whiteBoxIn(const unsigned char* bgr, int width, int height, int step) {
    // The box starts inverted, so the first white pixel sets all four edges, and x1 still at -1
    // means none was found. The last white column and row are inclusive, hence the + 1 below:
    // columns 2 to 5 of 10 give x from 0.2 to 0.6, and rows 1 to 3 of 10 give y from 0.6 to 0.9.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = bgr + static_cast<size_t>(y) * step + static_cast<size_t>(x) * 3;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    if (x1 < 0) return {};
    // Rows top first: y upwards in the face is 1 - row / height.
    return {{static_cast<float>(x0) / width, 1.0f - static_cast<float>(y1 + 1) / height,
             static_cast<float>(x1 + 1) / width, 1.0f - static_cast<float>(y0) / height}};
}

}  // namespace

StubDetector::StubDetector() : state_(std::make_shared<State>()) {}

void StubDetector::setFaces(std::vector<StubFace> faces) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->faces = std::move(faces);
}

face::DetectorCall StubDetector::call() const {
    std::shared_ptr<State> s = state_;
    return [s](unsigned char* result, unsigned char* bgr, int width, int height, int step,
               detector::RunStop& stop) -> int* {
        std::vector<StubFace> faces;
        {
            // As the real detector does, a stop request ends a call at once, held or not.
            const detector::RunStop::Hook hook(&stop, [s] {
                // Taking the mutex before notifying keeps a stop from falling between a waiter's
                // check and its sleep, where the wake-up would be lost. The hook is declared ahead
                // of the call's own lock, so it is set up and taken down with the mutex free.
                std::lock_guard<std::mutex> lock(s->mutex);
                s->released.notify_all();
            });
            std::unique_lock<std::mutex> lock(s->mutex);
            ++s->calls;
            // running covers only the wait. Without a hold the wait returns at once and never lets
            // go of the mutex, so mostAtOnce passes 1 only when calls wait together.
            s->mostAtOnce = std::max(s->mostAtOnce, ++s->running);
            // wait_for returns the predicate's last value: false means the limit passed with the
            // hold still on and no stop requested. Such a call is counted and then goes on to
            // report its faces.
            if (!s->released.wait_for(lock, s->holdLimit, [&] { return !s->held || stop.requested(); }))
                ++s->outwaited;
            --s->running;
            // A stop wins over a release, and the result buffer is then left untouched.
            if (stop.requested()) {
                ++s->stopped;
                return nullptr;
            }
            faces = s->faces;
            if (s->whiteBox) faces = whiteBoxIn(bgr, width, height, step);
        }
        const int count = std::min(static_cast<int>(faces.size()), static_cast<int>(FACEDETECT_MAX_FACES));
        // The buffer starts with an int count, and the records of 16-bit values follow directly.
        // Faces beyond FACEDETECT_MAX_FACES are dropped.
        std::memcpy(result, &count, sizeof count);
        auto* records = reinterpret_cast<int16_t*>(result + sizeof(int));
        for (int i = 0; i < count; ++i) {
            const StubFace& f = faces[static_cast<size_t>(i)];
            // Faces measure y upwards but records count rows from the top, so the box starts at
            // its upper edge y1: 0.9 in a height of 100 gives row 10.
            const float x = f.x0 * width, y = (1.0f - f.y1) * height;
            const float w = (f.x1 - f.x0) * width, h = (f.y1 - f.y0) * height;
            // Landmark (fx, fy) of the box (y down), turned about the box's centre by the roll.
            const float c = std::cos(f.roll), s = std::sin(f.roll);
            auto turned = [&](float fx, float fy, bool wantX) {
                // With y pointing down, the minus before s * dx lifts points right of the centre
                // for a positive roll, which looks anticlockwise.
                const float dx = (fx - 0.5f) * w, dy = (fy - 0.5f) * h;
                return wantX ? x + 0.5f * w + c * dx + s * dy : y + 0.5f * h - s * dx + c * dy;
            };
            auto px = [&](float fx, float fy) {
                // An upright face takes the direct formula, so the detour through the centre
                // cannot disturb its rounding.
                return static_cast<int16_t>(std::lround(f.roll == 0.0f ? x + fx * w : turned(fx, fy, true)));
            };
            auto py = [&](float fx, float fy) {
                return static_cast<int16_t>(std::lround(f.roll == 0.0f ? y + fy * h : turned(fx, fy, false)));
            };
            const int16_t record[FACEDETECT_RECORD_SHORTS] = {
                static_cast<int16_t>(f.score), static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y)),
                static_cast<int16_t>(std::lround(w)), static_cast<int16_t>(std::lround(h)), px(0.3f, 0.4f), py(0.3f, 0.4f),
                px(0.7f, 0.4f), py(0.7f, 0.4f), px(0.5f, 0.6f), py(0.5f, 0.6f), px(0.35f, 0.8f), py(0.35f, 0.8f),
                px(0.65f, 0.8f), py(0.65f, 0.8f), 0};
            std::memcpy(records + i * FACEDETECT_RECORD_SHORTS, record, sizeof record);
        }
        return reinterpret_cast<int*>(result);
    };
}

std::vector<StubFace> overlappingCrowd() {
    // Rows from the back (small, high up) to the front (large, low), each face overlapping its
    // neighbours, every fourth one tilted.
    std::vector<StubFace> faces;
    const int perRow[4] = {8, 7, 5, 4};
    const float size[4] = {0.07f, 0.1f, 0.15f, 0.21f}, top[4] = {0.95f, 0.8f, 0.62f, 0.42f};
    // n numbers the faces across all rows and drives the remainders below, so the crowd looks
    // uneven yet is the same on every run.
    for (int r = 0, n = 0; r < 4; ++r)
        for (int c = 0; c < perRow[r]; ++c, ++n) {
            // The factor goes from 0.85 to 1.15 in five steps: n = 3 gives 21 % 5 = 1, so 0.925
            // times the row's size.
            const float w = size[r] * (0.85f + 0.3f * static_cast<float>((n * 7) % 5) / 4.0f);
            const float step = 0.98f / static_cast<float>(perRow[r]);
            const float x0 = 0.01f + step * static_cast<float>(c) + 0.2f * step * static_cast<float>((n * 3) % 4) / 3.0f;
            const float y1 = top[r] - 0.05f * static_cast<float>((n * 5) % 3) / 2.0f;
            const float x1 = std::min(x0 + w, 0.99f), y0 = std::max(y1 - 1.7f * w, 0.01f);
            // Scores lie between 70 and 98. Faces 3, 7 and 11 roll by 0.12, 0.24 and 0.36, and the
            // pattern then repeats.
            faces.push_back({x0, y0, x1, y1, 70 + (n * 11) % 29, n % 4 == 3 ? 0.12f * static_cast<float>(n % 3 + 1) : 0.0f});
        }
    return faces;
}

int StubDetector::calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
}

int StubDetector::running() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->running;
}

void StubDetector::findWhiteBox() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->whiteBox = true;
}

int StubDetector::stopped() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->stopped;
}

int StubDetector::mostAtOnce() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->mostAtOnce;
}

void StubDetector::hold(std::chrono::milliseconds limit) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->held = true;
    // Calls that are already waiting keep the limit they started with.
    state_->holdLimit = limit;
}

int StubDetector::outwaited() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->outwaited;
}

void StubDetector::release() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->held = false;
    }
    // Notified after the lock has ended, so woken calls need not wait for this thread to let go of
    // the mutex.
    state_->released.notify_all();
}

}  // namespace orvtest
