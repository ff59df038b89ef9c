#include "platform/random/random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace rd {

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Uniform in [0, 1) with 53 random bits.
double Unit(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

std::uint64_t EntropySeed() {
  std::uint64_t seed = 0;
  try {
    std::random_device device;
    seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy source on this platform: the clock still differs between runs.
  }
  return seed ^ static_cast<std::uint64_t>(
                    std::chrono::high_resolution_clock::now().time_since_epoch().count());
}
}  // namespace

Random::Random() { SeedFromEntropy(); }

Random& Random::Shared() {
  static Random shared;
  return shared;
}

void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  engine_.seed(seed);
}

void Random::SeedFromEntropy() { Seed(EntropySeed()); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Reject the incomplete top block of 2^64 so every residue is equally likely;
  // (0 - span) % span == 2^64 % span.
  const std::uint64_t rejected = (0 - span) % span;
  std::uint64_t bits = engine_();
  while (bits > std::numeric_limits<std::uint64_t>::max() - rejected) bits = engine_();
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                          static_cast<std::int64_t>(bits % span));
}

float Random::Range(float min, float max) {
  return random_detail::RangeFromBits(engine_(), min, max);
}

glm::quat Random::Rotation() {
  // Uniform point on the unit 3-sphere from three uniform numbers (Shoemake, Graphics Gems III).
  const double u1 = Unit(engine_());
  const double u2 = Unit(engine_());
  const double u3 = Unit(engine_());
  const double a = std::sqrt(1.0 - u1);
  const double b = std::sqrt(u1);
  const double t2 = kTwoPi * u2;
  const double t3 = kTwoPi * u3;
  return glm::normalize(glm::quat(static_cast<float>(b * std::cos(t3)),    // w
                                  static_cast<float>(a * std::sin(t2)),    // x
                                  static_cast<float>(a * std::cos(t2)),    // y
                                  static_cast<float>(b * std::sin(t3))));  // z
}

namespace random_detail {

float RangeFromBits(std::uint64_t bits, float min, float max) {
  const float lo = std::min(min, max);
  const float hi = std::max(min, max);
  constexpr double kSteps = double((1u << 24) - 1);
  const double t = static_cast<double>(bits >> 40) / kSteps;
  // Separate statements keep compilers from fusing these into an fma on some targets only,
  // which would change the results between platforms.
  const double scaled = (static_cast<double>(hi) - lo) * t;
  const double value = lo + scaled;
  return std::clamp(static_cast<float>(value), lo, hi);
}

}  // namespace random_detail
}  // namespace rd
