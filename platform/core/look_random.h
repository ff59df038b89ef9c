#pragma once
// A tiny private stream of draws for looks and sounds (particle bursts, pitch spread). Each
// user keeps its own, so these draws never shift the seeded shared generator that replays
// depend on. xorshift32: fast, no allocation, the same stream on every platform.

#include <cstdint>

namespace rd {

class LookRandom {
 public:
  explicit constexpr LookRandom(uint32_t seed) : state_(seed) {}  // seed: never 0

  // [0, 1) with 24 random bits.
  float Unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
  }

 private:
  uint32_t state_;
};

}  // namespace rd
