#pragma once
// Uniform random numbers that are the same on every machine for the same seed.
//
// The generator is PCG32 (64-bit state, 32-bit output) and the mapping to floats is our own,
// because the standard distributions are allowed to differ between library vendors: a seeded
// headless run must give the same network everywhere.

#include <cstdint>

namespace nw {

class RandomSource {
  public:
    // A source seeded with 0; call seed() for anything else.
    RandomSource() { seed(0); }
    explicit RandomSource(std::uint64_t seedValue, std::uint64_t stream = kDefaultStream) {
        seed(seedValue, stream);
    }

    // Restarts the sequence: the same seed and stream always give the same numbers.
    void seed(std::uint64_t seedValue, std::uint64_t stream = kDefaultStream);

    // The next 32 raw bits.
    std::uint32_t nextU32();

    // A float in the closed range [min, max] (or [max, min] if given the other way round).
    // The raw 32 bits are scaled by 1 / (2^32 - 1), so both 0 and 1 occur as fractions and both
    // ends are reachable; after rounding to float, each end is about as likely as any other
    // float of the range near it.
    float range(float min, float max);

  private:
    static constexpr std::uint64_t kDefaultStream = 0xda3e39cb94b95bdbULL;

    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;
};

// The process-wide source used by the simulation. It starts from a seed taken from the system at
// first use; seedRandom() (the --seed option) makes a run reproducible. Not thread safe: the
// simulation runs on one thread.
RandomSource& globalRandom();
void seedRandom(std::uint64_t seedValue);
float randomRange(float min, float max);

}  // namespace nw
