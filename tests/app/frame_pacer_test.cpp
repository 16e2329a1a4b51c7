#include "platform/gl/frame_pacer.hpp"

#include <chrono>

#include <gtest/gtest.h>

namespace nw {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacerTest, KeepsASteadyPeriodAndRestartsAfterAnOverrun) {
    FramePacer pacer;
    pacer.setTargetFps(50);  // 20 ms frames
    const Clock::time_point t0{};
    struct Step {
        std::chrono::milliseconds frameEnd;
        std::chrono::milliseconds wake;
    };
    const Step steps[] = {
        {0ms, 0ms},    // the first frame sets the schedule
        {5ms, 20ms},   // short work sleeps out the period
        {31ms, 40ms},  // the period is kept from the scheduled start, not from when work ended
        {75ms, 75ms},  // overran: no sleep...
        {80ms, 95ms},  // ...and the schedule starts again from there, without a catch-up burst
    };
    for (const Step& s : steps) {
        const auto wake = pacer.nextFrameStart(t0 + s.frameEnd);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(wake - t0), s.wake)
            << "frame ending at " << s.frameEnd.count() << " ms";
    }
}

TEST(FramePacerTest, NoCapNeverSleepsAndANewCapStartsANewSchedule) {
    FramePacer pacer;
    const Clock::time_point t0{};
    EXPECT_EQ(pacer.nextFrameStart(t0 + 3ms), t0 + 3ms);
    EXPECT_EQ(pacer.nextFrameStart(t0 + 4ms), t0 + 4ms);

    pacer.setTargetFps(100);
    EXPECT_EQ(pacer.nextFrameStart(t0 + 10ms), t0 + 10ms);
    EXPECT_EQ(pacer.nextFrameStart(t0 + 12ms), t0 + 20ms);
    pacer.setTargetFps(-5);  // off, as 0
    EXPECT_EQ(pacer.targetFps(), 0);
    EXPECT_EQ(pacer.nextFrameStart(t0 + 13ms), t0 + 13ms);
}

}  // namespace
}  // namespace nw
