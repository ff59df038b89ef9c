#pragma once
// Seedable random draws. A given seed gives the same stream of integers and floats with
// every compiler and standard library: the generator is the standard's fully specified
// 64-bit Mersenne Twister and the mapping to ranges is our own (the standard distributions
// are implementation-defined). Rotation() goes through sin/cos/sqrt, so it consumes the same
// draws everywhere but its values agree only to the platform's libm rounding.

#include <cstdint>
#include <random>

#include <glm/gtc/quaternion.hpp>

namespace rd {

class Random {
 public:
  // Seeded from entropy.
  Random();
  explicit Random(std::uint64_t seed) { Seed(seed); }

  // The one generator the game draws from (list shuffles, loot throws, ...). It is process-wide
  // on purpose: a replay reproduces every draw of a run from one seed set by the launcher,
  // which only holds if all draws share one stream. Main thread only; it starts seeded from
  // entropy.
  static Random& Shared();

  void Seed(std::uint64_t seed);
  // Picks a fresh seed and uses it; seed() tells which, so a run can be logged and replayed.
  void SeedFromEntropy();
  std::uint64_t seed() const { return seed_; }

  // 64 uniformly random bits.
  std::uint64_t Bits() { return engine_(); }

  // Uniform in [minInclusive, maxExclusive), without modulo bias. An empty range
  // (max <= min) returns min and draws nothing.
  int Range(int minInclusive, int maxExclusive);
  // Uniform in [min, max], both bounds included; min > max is the range [max, min].
  float Range(float min, float max);
  // Uniform over all orientations (unit length).
  glm::quat Rotation();

 private:
  std::mt19937_64 engine_;
  std::uint64_t seed_ = 0;
};

namespace random_detail {
// The mapping behind Range(float, float) from 64 drawn bits: the top 24 bits give one of
// 2^24 evenly spaced points of [min, max], the first being min and the last max.
float RangeFromBits(std::uint64_t bits, float min, float max);
}  // namespace random_detail

}  // namespace rd
