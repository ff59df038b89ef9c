#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace rd {

float ParticleEffect::Uniform() {
  // xorshift32: enough for the look of a burst, and independent of the shared generator
  // whose stream a replay depends on.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEffect::Play() {
  const int n = std::clamp(count, 0, kCapacity);
  if (n == 0) return;
  // Oldest first: the array is kept in birth order, so dropping the oldest is a shift.
  const int keep = std::min(alive_, kCapacity - n);
  if (keep < alive_) std::move(particles_.begin() + (alive_ - keep), particles_.begin() + alive_, particles_.begin());
  alive_ = keep;
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  const float half = std::clamp(spread, 0.0f, 360.0f) * 0.5f * std::numbers::pi_v<float> / 180.0f;
  const float cosMax = std::cos(half);
  for (int i = 0; i < n; ++i) {
    // Uniform over the spherical cap around +y whose half angle is `half`.
    float cz = 1 - Uniform() * (1 - cosMax);
    float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    float phi = Uniform() * 2 * std::numbers::pi_v<float>;
    Vec3 dir{sz * std::cos(phi), cz, sz * std::sin(phi)};
    Particle& p = particles_[static_cast<size_t>(alive_++)];
    p.position = origin;
    p.velocity = rot * dir * (speed * (0.6f + 0.4f * Uniform()));
    p.age = 0;
  }
}

void ParticleEffect::Simulate(float dt) {
  if (alive_ == 0 || !(dt > 0)) return;
  const Vec3 g{0, kGravity * gravity, 0};
  int w = 0;
  for (int i = 0; i < alive_; ++i) {
    Particle p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (!(p.age < lifetime)) continue;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    particles_[static_cast<size_t>(w++)] = p;
  }
  alive_ = w;
}

Color ParticleEffect::ColorAt(const Particle& p) const {
  return Lerp(startColor, endColor, lifetime > 0 ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f);
}

float ParticleEffect::SizeAt(const Particle& p) const {
  float t = lifetime > 0 ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
  return size * (1 - 0.5f * t);
}

void ParticleEffect::OnActivate() {
  if (playOnAwake) Play();
}

void ParticleEffect::OnLateFrame() { Simulate(world().clock().frameStep); }

}  // namespace rd
