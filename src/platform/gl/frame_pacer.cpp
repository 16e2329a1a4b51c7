#include "platform/gl/frame_pacer.hpp"

namespace nw {

void FramePacer::setTargetFps(double fps) {
    fps_ = fps > 0 ? fps : 0;
    started_ = false;
}

FramePacer::Clock::time_point FramePacer::nextFrameStart(Clock::time_point frameEnd) {
    if (fps_ <= 0) return frameEnd;
    if (!started_) {
        // The start of this first frame is unknown: the next one starts now, and the schedule
        // runs from there.
        started_ = true;
        scheduled_ = frameEnd;
        return frameEnd;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
    scheduled_ += period;
    if (scheduled_ < frameEnd) scheduled_ = frameEnd;
    return scheduled_;
}

}  // namespace nw
