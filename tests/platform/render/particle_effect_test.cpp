/*
 * Drives a particle burst through its life: Play emits at once, world steps or Simulate age the
 * particles, and they vanish when their lifetime is over. The tests set the effect's public fields
 * before calling Play, then read single particles and the alive count. They also hold the effect
 * to a fixed capacity, no heap allocation while bursting, and no use of the shared random stream.
 */
#include "platform/render/particle_effect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/random/random.h"
#include "tests/support/allocation_counter.h"

namespace rd {
namespace {

// Each test gets a new world with one effect whose fields are still at their defaults.
class ParticleEffectTest : public ::testing::Test {
 public:
  ParticleEffectTest() {
    world.clock().physicsStep = 1000;  // no physics steps in these frames
    object = world.CreateObject("burst");
    // Away from the origin, so a burst that ignored the object's position would show.
    object->transform().SetLocalPosition({1, 2, 3});
    fx = object->AddComponent<ParticleEffect>();
  }
  World world;
  SceneObject* object;
  ParticleEffect* fx;
};

TEST_F(ParticleEffectTest, BurstFliesInsideItsConeFadesAndDiesAtItsLifetime) {
  fx->count = 50;
  fx->spread = 60;  // 30 degrees either side of up
  fx->gravity = 0;
  fx->startColor = {1, 1, 0, 1};
  fx->endColor = {1, 0, 0, 0};
  fx->Play();
  ASSERT_EQ(fx->aliveCount(), 50);
  for (int i = 0; i < 50; ++i) {
    const Particle& p = fx->particle(i);
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    float speed = glm::length(p.velocity);
    EXPECT_LE(speed, fx->speed + 1e-4f);
    EXPECT_GT(speed, 0);
    EXPECT_LE(AngleBetween(p.velocity, kUp), 30.01f) << i;
  }
  // Half of the default 0.6 s lifetime, so alpha (1 to 0) and green (1 to 0) both stand at 0.5.
  // The further 0.31 s below brings the age to 0.61, just past the end.
  world.Step(0.3);
  ASSERT_EQ(fx->aliveCount(), 50);
  const Particle& p = fx->particle(0);
  EXPECT_NEAR(fx->ColorAt(p).a, 0.5f, 1e-4f);
  EXPECT_NEAR(fx->ColorAt(p).g, 0.5f, 1e-4f);
  EXPECT_NEAR(fx->SizeAt(p), 0.075f, 1e-5f);
  world.Step(0.31);
  EXPECT_EQ(fx->aliveCount(), 0);
  EXPECT_FALSE(fx->isPlaying());
}

TEST_F(ParticleEffectTest, GravityIsAFactorAndSlowMotionSlowsTheBurst) {
  fx->count = 1;
  // With no launch speed, the velocity read below comes from gravity alone.
  fx->speed = 0;
  fx->lifetime = 10;
  fx->gravity = 2;
  fx->Play();
  world.clock().timeScale = 0.5f;
  world.Step(0.2);  // 0.1 s of game time
  EXPECT_NEAR(fx->particle(0).velocity.y, 2 * ParticleEffect::kGravity * 0.1f, 1e-4f);
  EXPECT_NEAR(fx->particle(0).age, 0.1f, 1e-5f);
}

TEST_F(ParticleEffectTest, OverfullBurstReplacesTheOldestAndCountsAreClamped) {
  fx->lifetime = 10;
  fx->count = ParticleEffect::kCapacity - 10;
  fx->Play();
  world.Step(0.1);
  fx->count = 20;
  fx->Play();  // 10 of the first burst give way
  EXPECT_EQ(fx->aliveCount(), ParticleEffect::kCapacity);
  EXPECT_NEAR(fx->particle(0).age, 0.1f, 1e-5f);
  // Survivors come first and new particles last. No step has run since the second Play, so an age
  // of exactly 0 marks its 20 particles.
  EXPECT_EQ(fx->particle(ParticleEffect::kCapacity - 1).age, 0);
  int young = 0;
  for (int i = 0; i < fx->aliveCount(); ++i) young += fx->particle(i).age == 0;
  EXPECT_EQ(young, 20);
  fx->Stop();
  for (int n : {-5, 0, ParticleEffect::kCapacity * 4}) {
    fx->count = n;
    fx->Play();
    EXPECT_EQ(fx->aliveCount(), std::clamp(n, 0, ParticleEffect::kCapacity)) << n;
    // Stop must empty the effect, or the next count would add to this one.
    fx->Stop();
  }
}

TEST_F(ParticleEffectTest, PlayOnAwakePlaysOnActivationAndBurstsNeverAllocateOrDrawFromTheSharedStream) {
  SceneObject* other = world.CreateObject("awake");
  // Inactive before the component is added, so playOnAwake can be set before activation reads it.
  other->SetActive(false);
  auto* awake = other->AddComponent<ParticleEffect>();
  awake->playOnAwake = true;
  EXPECT_EQ(awake->aliveCount(), 0);
  other->SetActive(true);
  EXPECT_EQ(awake->aliveCount(), 16);

  Random::Shared().Seed(7);
  // The first output of seed 7. Had the step or a burst drawn from the shared generator, its next
  // output would be a later one.
  const uint64_t before = Random(7).Bits();
  world.Step(0.01);
  {
    test::AllocationCounter allocations;
    for (int i = 0; i < 20; ++i) {
      fx->Play();
      fx->Simulate(0.016f);
    }
    EXPECT_EQ(allocations.count(), 0u);
  }
  EXPECT_EQ(Random::Shared().Bits(), before);
}

}  // namespace
}  // namespace rd
