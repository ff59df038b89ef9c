#pragma once
// A burst of particles: Play() throws `count` particles from the object's position into a
// cone about the object's up axis (`spread` is the cone's full angle in degrees: 180 a
// hemisphere, 360 every direction). Each flies at `speed` with some variation, falls
// under gravity × `gravity`, fades from startColor to endColor and shrinks to half its
// size over `lifetime` seconds of game time (slow motion slows them too).
//
// Simulated on the CPU in a fixed array in OnLateFrame, with or without a window: no
// allocation ever. A burst that does not fit replaces the oldest particles. Particles are
// in world space, so they stay where they were thrown when the object moves.

#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0;
};

class ParticleEffect final : public Behaviour {
 public:
  static constexpr int kCapacity = 256;
  static constexpr float kGravity = -9.81f;  // metres per second squared, along world y

  int count = 16;
  float lifetime = 0.6f;
  float speed = 3;
  float spread = 180;
  float size = 0.1f;
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  float gravity = 1;
  bool playOnAwake = false;

  void Play();
  void Stop() { alive_ = 0; }
  bool isPlaying() const { return alive_ > 0; }
  int aliveCount() const { return alive_; }
  const Particle& particle(int i) const { return particles_[static_cast<size_t>(i)]; }
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;
  // Advances every particle by `dt` seconds; the frame loop calls it with the frame step.
  void Simulate(float dt);

  void OnActivate() override;
  void OnLateFrame() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("count", &ParticleEffect::count);
    f.Field("lifetime", &ParticleEffect::lifetime);
    f.Field("speed", &ParticleEffect::speed);
    f.Field("spread", &ParticleEffect::spread);
    f.Field("size", &ParticleEffect::size);
    f.Field("startColor", &ParticleEffect::startColor);
    f.Field("endColor", &ParticleEffect::endColor);
    f.Field("gravity", &ParticleEffect::gravity);
    f.Field("playOnAwake", &ParticleEffect::playOnAwake);
    f.Op("Play", &ParticleEffect::Play);
  }

 private:
  float Uniform();  // [0, 1) from the effect's own stream, so bursts never shift the game's
  std::array<Particle, kCapacity> particles_{};
  int alive_ = 0;
  uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace rd
