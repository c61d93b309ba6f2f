/*
 * Pins down how a TimeState advances on its two clocks. On the host clock, time follows hostTime
 * wrapped at 4096 s and the step stays within 0 to 0.25 s; on the private clock, it counts from
 * instanceStartNs and the step has no such cap. updateTime is told which clock to use, while
 * timeUpdate relies on a process-wide switch read from the environment.
 */
#include "plugin/TimeBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

TEST(TimeBase, HostClockWrapsAt4096AndClampsItsStep) {
    struct Case {
        const char* what;
        double previousHost, host;
        float time, deltaTime;
    } cases[] = {
        {"wraps at 4096 s", 4095.0, 4096.0 + 4.5, 4.5f, 0.0f},  // 4.5 - 4095 steps back
        {"normal step", 10.0, 10.0 + 1.0 / 60.0, 10.0f + 1.0f / 60.0f, 1.0f / 60.0f},
        {"steps back", 10.0, 9.0, 9.0f, 0.0f},
        {"jumps forward 10 s", 10.0, 20.0, 20.0f, 0.25f},
        {"stands still", 10.0, 10.0, 10.0f, 0.0f},
        {"negative host time keeps its sign", 0.0, -1.5, -1.5f, 0.0f},
    };
    for (const auto& c : cases) {
        ffgl::TimeState state;
        state.hostTime = c.previousHost;
        // The first update gives the second a previous time to measure its step from, which is why
        // the frame count ends at 2.
        orv::updateTime(state, true, 0);
        state.hostTime = c.host;
        orv::updateTime(state, true, 0);
        EXPECT_FLOAT_EQ(state.time, c.time) << c.what;
        EXPECT_NEAR(state.deltaTime, c.deltaTime, 1e-5) << c.what;
        EXPECT_EQ(state.frame, 2) << c.what;
    }
}

TEST(TimeBase, HostClockTreatsANotANumberStepAsNoStep) {
    ffgl::TimeState state;
    // NaN fails every ordered comparison, so a clamp built on those alone could pass it on to
    // deltaTime.
    state.hostTime = std::numeric_limits<double>::quiet_NaN();
    orv::updateTime(state, true, 0);
    EXPECT_EQ(state.deltaTime, 0.0f);
}

TEST(TimeBase, PrivateClockCountsFromTheInstanceStartUnclamped) {
    ffgl::TimeState state;
    state.instanceStartNs = 5'000'000'000;
    orv::updateTime(state, false, 5'000'000'000 + 500'000'000);
    EXPECT_EQ(state.frame, 1);  // the first frame the shaders see is frame 1
    EXPECT_FLOAT_EQ(state.time, 0.5f);
    // From 0.5 s to 3 s is a step of 2.5 s, ten times what the host clock would allow.
    orv::updateTime(state, false, 5'000'000'000 + 3'000'000'000);
    EXPECT_FLOAT_EQ(state.time, 3.0f);
    EXPECT_FLOAT_EQ(state.deltaTime, 2.5f);
}

TEST(TimeBase, InstancesOnTheHostClockAgreeAndOnTheirOwnClocksDiffer) {
    ffgl::TimeState a, b;
    a.instanceStartNs = 0;
    b.instanceStartNs = 1'000'000'000;
    a.hostTime = b.hostTime = 77.25;
    orv::updateTime(a, true, 9'000'000'000);
    orv::updateTime(b, true, 9'000'000'000);
    EXPECT_EQ(a.time, b.time);
    // The same tick now gives 9 s and 8 s, because each start time is subtracted.
    orv::updateTime(a, false, 9'000'000'000);
    orv::updateTime(b, false, 9'000'000'000);
    EXPECT_NEAR(a.time - b.time, 1.0f, 1e-4);  // nanosecond ticks pass through single precision
}

TEST(TimeBase, TheFrameCounterStartsAgainInsteadOfOverflowing) {
    for (bool hostClock : {true, false}) {
        ffgl::TimeState state;
        state.frame = std::numeric_limits<int32_t>::max() - 1;
        orv::updateTime(state, hostClock, 0);
        EXPECT_EQ(state.frame, std::numeric_limits<int32_t>::max());
        orv::updateTime(state, hostClock, 0);
        EXPECT_EQ(state.frame, 0);
    }
}

// The switch is decided once per process, so each case runs in a fresh process of its own (the
// "threadsafe" style starts the test program again), whatever ran before in this one.
void runInFreshProcess(void (*body)()) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Failed expectations in the child process do not reach this one, so they are passed on as
    // exit status 1.
    EXPECT_EXIT({ body(); std::exit(::testing::Test::HasFailure() ? 1 : 0); }, ::testing::ExitedWithCode(0), "");
}

TEST(TimeBase, TheHostClockSwitchIsReadOnceEvenWhenEmpty) {
    runInFreshProcess([] {
        setenv("FX_DEMO_CLOCK", "", 1);
        ffgl::TimeState state;
        state.hostTime = 42.0;
        orv::timeUpdate(state);
        EXPECT_FLOAT_EQ(state.time, 42.0f);
        // timeUpdate has already read the switch, so removing the variable must not change the
        // answer.
        unsetenv("FX_DEMO_CLOCK");
        EXPECT_TRUE(orv::hostClockMode());
    });
}

TEST(TimeBase, WithoutTheSwitchSettingItLaterChangesNothing) {
    runInFreshProcess([] {
        // Drops any value inherited from the shell before the first read.
        unsetenv("FX_DEMO_CLOCK");
        EXPECT_FALSE(orv::hostClockMode());
        setenv("FX_DEMO_CLOCK", "1", 1);
        EXPECT_FALSE(orv::hostClockMode());
        unsetenv("FX_DEMO_CLOCK");
    });
}

}  // namespace
