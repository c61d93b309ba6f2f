// The detection worker and the process-wide gate, on threads only (no GL): publication, the
// limit of two detections at once, and stopping from every state.
#include "StubDetector.h"
#include "face/DetectionWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> picture(int w, int h) { return std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 128); }

// Waits (bounded) until `done` holds; the bound only keeps a broken build from hanging.
template <class F>
bool eventually(F done) {
    for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(1ms);
    return done();
}

TEST(DetectionWorker, PublishesTheDetectionsOfAHandedOverPicture) {
    orvtest::StubDetector stub;
    stub.setFaces({{0.25f, 0.25f, 0.5f, 0.75f, 53}});
    face::DetectionWorker worker;
    ASSERT_TRUE(worker.start(stub.call(), false));
    uint64_t seen = 0;
    std::vector<face::FaceDetection> list;
    EXPECT_FALSE(worker.takeNewer(seen, list));
    worker.handOver(picture(64, 64), 64, 64);
    ASSERT_TRUE(worker.waitUntilIdle(5s));
    ASSERT_TRUE(worker.takeNewer(seen, list));
    EXPECT_EQ(seen, 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].x0, 0.25f);
    EXPECT_FLOAT_EQ(list[0].y1, 0.75f);
    EXPECT_FLOAT_EQ(list[0].confidence, 0.53f);
    EXPECT_FALSE(worker.takeNewer(seen, list));  // nothing newer

    // A picture of the wrong size publishes an empty list without calling the detector.
    worker.handOver(std::vector<uint8_t>(10), 64, 64);
    ASSERT_TRUE(worker.waitUntilIdle(5s));
    ASSERT_TRUE(worker.takeNewer(seen, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(stub.calls(), 1);
}

TEST(DetectionWorker, ThreeInstancesNeverRunMoreThanTwoDetections) {
    orvtest::StubDetector stub;
    stub.hold();
    std::vector<std::unique_ptr<face::DetectionWorker>> workers;
    for (int i = 0; i < 3; ++i) {
        workers.push_back(std::make_unique<face::DetectionWorker>());
        ASSERT_TRUE(workers.back()->start(stub.call(), false));
        workers.back()->handOver(picture(64, 64), 64, 64);
    }
    ASSERT_TRUE(eventually([&] { return stub.running() == 2; }));
    std::this_thread::sleep_for(50ms);  // give a third detection every chance to slip through
    EXPECT_EQ(stub.running(), 2);
    EXPECT_EQ(stub.calls(), 2);

    stub.release();
    ASSERT_TRUE(eventually([&] { return stub.calls() == 3 && stub.running() == 0; }));
    for (auto& w : workers) EXPECT_TRUE(w->waitUntilIdle(5s));
    EXPECT_LE(stub.mostAtOnce(), 2);
}

TEST(DetectionWorker, StoppingAtTheGateDoesNotWaitForRunningDetections) {
    orvtest::StubDetector running, gated;
    running.hold();
    face::DetectionWorker a, b, c;
    ASSERT_TRUE(a.start(running.call(), false));
    ASSERT_TRUE(b.start(running.call(), false));
    a.handOver(picture(64, 64), 64, 64);
    b.handOver(picture(64, 64), 64, 64);
    ASSERT_TRUE(eventually([&] { return running.running() == 2; }));
    ASSERT_TRUE(c.start(gated.call(), false));
    c.handOver(picture(64, 64), 64, 64);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(gated.calls(), 0);  // waiting at the gate
    c.stop();                     // returns while both detections are still held
    EXPECT_FALSE(c.running());
    EXPECT_EQ(running.running(), 2);
    EXPECT_EQ(gated.calls(), 0);
    running.release();
}

TEST(DetectionWorker, SyncModeSkipsTheGate) {
    orvtest::StubDetector held, synced;
    held.hold();
    face::DetectionWorker a, b, c;
    ASSERT_TRUE(a.start(held.call(), false));
    ASSERT_TRUE(b.start(held.call(), false));
    a.handOver(picture(64, 64), 64, 64);
    b.handOver(picture(64, 64), 64, 64);
    ASSERT_TRUE(eventually([&] { return held.running() == 2; }));
    ASSERT_TRUE(c.start(synced.call(), true));
    c.handOver(picture(64, 64), 64, 64);
    EXPECT_TRUE(c.waitUntilIdle(5s));
    EXPECT_EQ(synced.calls(), 1);
    held.release();
}

TEST(DetectionWorker, StopsFromEveryStateAndCanStartAgain) {
    orvtest::StubDetector stub;
    {
        face::DetectionWorker idle;  // never started: stop and destruction do nothing
        idle.stop();
        EXPECT_TRUE(idle.waitUntilIdle(1ms));  // nothing handed over
    }
    {
        face::DetectionWorker waiting;  // destroyed while waiting for pixels: joined
        ASSERT_TRUE(waiting.start(stub.call(), false));
    }
    {
        face::DetectionWorker twice;  // started twice: the first thread is joined first
        ASSERT_TRUE(twice.start(stub.call(), false));
        ASSERT_TRUE(twice.start(stub.call(), false));
        twice.handOver(picture(64, 64), 64, 64);
        EXPECT_TRUE(twice.waitUntilIdle(5s));
        twice.stop();
        EXPECT_FALSE(twice.running());
        // Without a thread, waiting returns at once and reports the slot as it stands.
        twice.handOver(picture(64, 64), 64, 64);
        EXPECT_FALSE(twice.waitUntilIdle(5s));
        ASSERT_TRUE(twice.start(stub.call(), false));  // a new thread takes the waiting picture
        EXPECT_TRUE(twice.waitUntilIdle(5s));
    }
    {
        orvtest::StubDetector slow;
        slow.hold(10s);  // never released: only the stop request ends the call
        auto busy = std::make_unique<face::DetectionWorker>();
        ASSERT_TRUE(busy->start(slow.call(), false));
        busy->handOver(picture(64, 64), 64, 64);
        ASSERT_TRUE(eventually([&] { return slow.running() == 1; }));
        busy.reset();  // destroyed during a detection: the detection is ended, the thread joined
        EXPECT_EQ(slow.calls(), 1);
        EXPECT_EQ(slow.stopped(), 1);
        EXPECT_EQ(slow.outwaited(), 0);
        EXPECT_EQ(slow.running(), 0);
    }
    EXPECT_EQ(stub.running(), 0);
}

TEST(DetectionWorker, StoppingEndsTheRunningDetectionAndNoLaterOneStarts) {
    struct Case {
        const char* what;
        bool sync;
    } cases[] = {{"through the gate", false}, {"in sync mode", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::StubDetector never;
        never.hold(10s);
        face::DetectionWorker worker;
        ASSERT_TRUE(worker.start(never.call(), c.sync));
        worker.handOver(picture(64, 64), 64, 64);
        ASSERT_TRUE(eventually([&] { return never.running() == 1; }));
        worker.stop();
        EXPECT_FALSE(worker.running());
        EXPECT_EQ(never.stopped(), 1);
        EXPECT_EQ(never.outwaited(), 0) << "the stop waited for the detector instead of ending it";
        // A new start clears the request: the next detection runs to its end.
        never.release();
        ASSERT_TRUE(worker.start(never.call(), c.sync));
        worker.handOver(picture(64, 64), 64, 64);
        EXPECT_TRUE(worker.waitUntilIdle(5s));
        EXPECT_EQ(never.calls(), 2);
        EXPECT_EQ(never.stopped(), 1);
    }
}

TEST(RunStop, EndsTheRunInFlightOrTheNextOneAtOnce) {
    detector::RunStop stop;
    int ended = 0;
    {
        const detector::RunStop::Hook hook(&stop, [&] { ++ended; });
        EXPECT_EQ(ended, 0);
        stop.request();
        EXPECT_EQ(ended, 1);
    }
    stop.request();  // no run in flight: only remembered
    EXPECT_EQ(ended, 1);
    {
        const detector::RunStop::Hook hook(&stop, [&] { ++ended; });  // the request came first
        EXPECT_EQ(ended, 2);
    }
    stop.clear();
    {
        const detector::RunStop::Hook hook(&stop, [&] { ++ended; });
        EXPECT_FALSE(stop.requested());
    }
    EXPECT_EQ(ended, 2);
    const detector::RunStop::Hook none(nullptr, [&] { ++ended; });  // nothing to install
    EXPECT_EQ(ended, 2);
}

}  // namespace
