#include "platform/random.hpp"

#include <algorithm>
#include <random>

namespace nw {

void RandomSource::seed(std::uint64_t seedValue, std::uint64_t stream) {
    // The reference PCG32 seeding: the increment must be odd, and the state is advanced once
    // before and once after adding the seed so that small seeds do not start with small outputs.
    state_ = 0;
    increment_ = (stream << 1u) | 1u;
    nextU32();
    state_ += seedValue;
    nextU32();
}

std::uint32_t RandomSource::nextU32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float RandomSource::range(float min, float max) {
    const double t = static_cast<double>(nextU32()) / 4294967295.0;
    // The blend (rather than min + (max - min) * t) gives min exactly at t = 0 and max exactly
    // at t = 1; the clamp keeps rounding to float from stepping outside the range.
    const double blended = static_cast<double>(min) * (1.0 - t) + static_cast<double>(max) * t;
    const auto value = static_cast<float>(blended);
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

RandomSource& globalRandom() {
    static RandomSource source = [] {
        std::random_device device;
        const std::uint64_t high = device();
        return RandomSource{(high << 32u) | device()};
    }();
    return source;
}

void seedRandom(std::uint64_t seedValue) {
    globalRandom().seed(seedValue);
}

float randomRange(float min, float max) {
    return globalRandom().range(min, max);
}

}  // namespace nw
