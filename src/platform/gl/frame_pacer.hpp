#pragma once
// The frame-rate cap: when the next frame may start, so that frames come at most `fps` a second.

#include <chrono>

namespace nw {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // 0 or less turns the cap off. Changing it starts a new schedule.
    void setTargetFps(double fps);
    double targetFps() const { return fps_; }

    // Called when a frame's work is done; returns the time to sleep until. Frames keep a steady
    // period measured from their scheduled starts; a frame that overran starts the schedule anew
    // instead of letting the following frames rush to catch up.
    Clock::time_point nextFrameStart(Clock::time_point frameEnd);

  private:
    double fps_ = 0;
    bool started_ = false;
    Clock::time_point scheduled_{};
};

}  // namespace nw
