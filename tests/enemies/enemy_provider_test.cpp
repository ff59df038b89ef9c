/*
 * Strikes enemies through their trigger and checks what follows and in which order: damage, death,
 * loot, the change of health, the blast on limp bodies, the dash signal, the kill count, sound and
 * particles. Most tests call OnTriggerEnter by hand with a body built by the fixture; the last one
 * lets physics bring the player there. Listen turns the signals into one list of strings, so a
 * single comparison covers both their order and the state of the enemy when each was sent.
 */
#include "enemies/enemy_provider.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/sound_source.h"
#include "platform/render/particle_effect.h"
#include "player/player_kills_recorder.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

class EnemyProviderTest : public test::CombatTest {
 protected:
  // A body that enters the enemy's trigger: the player's (with Damaging) or a plain one.
  SphereCollider* Body(Vec3 at, bool damaging) {
    auto o = Detached(damaging ? "Launched" : "Plain", at, test::kPlayerLayer);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->set_isKinematic(true);
    auto* c = o->AddComponent<SphereCollider>();
    c->set_radius(0.4f);
    if (damaging) o->AddComponent<Damaging>();
    return static_cast<SphereCollider*>(Add(std::move(o))->GetComponent<SphereCollider>());
  }
  // A free body of another limp enemy, near enough to be blasted.
  Rigidbody* FreeRagdollPart(Vec3 at) {
    auto o = Detached("Limp", at, test::kRagdollLayer);
    auto* rb = o->AddComponent<Rigidbody>();
    // Gravity is off, so any speed found on this body comes from the blast.
    rb->set_useGravity(false);
    o->AddComponent<SphereCollider>()->set_radius(0.2f);
    return Add(std::move(o))->GetComponent<Rigidbody>();
  }
  // The hit sound and a burst of two layers (a child effect below the effect).
  struct Effects {
    SoundSource* sound = nullptr;
    ParticleEffect* burst = nullptr;
    ParticleEffect* layer = nullptr;
  };
  // Puts a sound and a nested particle effect under the enemy and writes them into the provider's
  // fields. Only the outer effect is wired, so the inner one plays only if playing an effect also
  // plays its children.
  Effects GiveEffects(EnemyParts& e) {
    Effects fx;
    SceneObject* sound = Add(Detached("HitSound", {0, 1, 0}), e.object);
    fx.sound = sound->AddComponent<SoundSource>();
    fx.sound->clip = "hit";
    SceneObject* burst = Add(Detached("HitBurst", {0, 1, 0}), e.object);
    fx.burst = burst->AddComponent<ParticleEffect>();
    fx.layer = Add(Detached("Sparks", {0, 0, 0}), burst)->AddComponent<ParticleEffect>();
    test::SetField(*e.provider, "_dashSFX", Ref<SoundSource>(fx.sound));
    test::SetField(*e.provider, "_dashVFX", Ref<ParticleEffect>(fx.burst));
    return fx;
  }
  // Counts the requests of the whole world, not of one enemy; the tests that use it have one
  // source of sound.
  uint64_t Sounds() { return world.Service<Audio>().requestCount(); }
  // Records the game-wide signals in one list with the enemy's own events.
  std::vector<std::string> events;
  // Declared after the list of events and so destroyed before it, since the subscribed lambdas
  // write into that list.
  std::vector<Connection> listening;
  // Each entry also notes a piece of state at the moment of the signal: whether the trigger is on,
  // whether the rig is limp, whether the blast has reached the free body. The lambdas copy the
  // struct of pointers, so the enemy's parts must still exist when a signal comes. With no free
  // body given, the last entry is plain "dashed".
  void Listen(EnemyParts& e, Rigidbody* free = nullptr) {
    listening.push_back(e.provider->OnDie.Subscribe([this, e](SceneObject&) {
      events.push_back(std::string("die") + (e.trigger->enabled() ? " trigger on" : " trigger off"));
    }));
    // This signal and OnDashed are static, so loot or strikes of a second enemy in the same world
    // would land in the list too.
    listening.push_back(MoneyStack::OnMoneyStackAppend.Subscribe([this, e](int v) {
      events.push_back("money " + std::to_string(v) + (e.part->isKinematic() ? " rig kinematic" : " rig free"));
    }));
    listening.push_back(e.health->OnHealthChange.Subscribe([this](float hp) {
      events.push_back("change " + std::to_string(int(hp)));
    }));
    listening.push_back(EnemyProvider::OnDashed.Subscribe([this, free] {
      events.push_back(std::string("dashed") + (free && glm::length(free->velocity()) > 0 ? " after blast" : ""));
    }));
  }
};

TEST_F(EnemyProviderTest, ABodyWithoutDamagingDoesNothing) {
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 3);
  Effects fx = GiveEffects(e);
  Rigidbody* free = FreeRagdollPart({0.5f, 1, -0.5f});
  Listen(e, free);
  // The body stands where a damaging one would strike, and the limp body is within reach of a
  // blast, so only the absence of Damaging explains why nothing happens.
  SphereCollider* plain = Body({0, 1, -1}, false);
  e.provider->OnTriggerEnter(*plain);
  // A collider without any body is ignored the same way.
  auto still = Detached("Static", {0, 1, -1});
  auto* staticCollider = still->AddComponent<SphereCollider>();
  Add(std::move(still));
  e.provider->OnTriggerEnter(*staticCollider);
  EXPECT_TRUE(events.empty());
  EXPECT_FLOAT_EQ(e.health->HP(), 100);
  EXPECT_EQ(glm::length(free->velocity()), 0);
  EXPECT_EQ(Sounds(), 0u);
  EXPECT_FALSE(fx.burst->isPlaying());
}

TEST_F(EnemyProviderTest, ALethalHitRunsTheDeathHandlerThenTheChangeThenTheBlastThenTheSignal) {
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 2, 5);
  Effects fx = GiveEffects(e);
  Rigidbody* free = FreeRagdollPart({0.5f, 1, -0.5f});
  Listen(e, free);
  e.provider->OnTriggerEnter(*Body({0, 1, -1}, true));
  // The death is announced while the trigger is still on. The two stacks worth 5 drop once the rig
  // is limp, the health change to 0 is reported after them, and the dash signal finds the limp
  // body already moving. The trigger is off when the call returns.
  EXPECT_EQ(events, (std::vector<std::string>{"die trigger on", "money 5 rig free", "money 5 rig free", "change 0",
                                              "dashed after blast"}));
  EXPECT_FALSE(e.trigger->enabled());
  EXPECT_GT(glm::length(e.part->velocity()), 0);  // its own limp body is thrown as well
  EXPECT_TRUE(e.object->GetComponent<DashTarget>()->IsDashed());
  EXPECT_EQ(Sounds(), 1u);
  EXPECT_TRUE(fx.burst->isPlaying());
  EXPECT_TRUE(fx.layer->isPlaying());
}

TEST_F(EnemyProviderTest, AHitThatDoesNotKillStillSignalsAndDropsNothing) {
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 250, 3);
  Effects fx = GiveEffects(e);
  Listen(e);
  PlayerKillsRecorder* kills = Add(Detached("Kills", {0, 0, 0}))->AddComponent<PlayerKillsRecorder>();
  SphereCollider* player = Body({0, 1, -1}, true);
  e.provider->OnTriggerEnter(*player);
  e.provider->OnTriggerEnter(*player);
  // Each strike takes 100, so the health goes 250, 150, 50. Neither strike kills, hence no death
  // and no money entries, though both send the dash signal.
  EXPECT_EQ(events, (std::vector<std::string>{"change 150", "dashed", "change 50", "dashed"}));
  EXPECT_EQ(kills->Kills(), 0) << "a strike is a kill only when the enemy dies";
  EXPECT_EQ(glm::length(e.part->velocity()), 0);  // still kinematic: the blast moves nothing of it
  EXPECT_FALSE(e.object->GetComponent<DashTarget>()->IsDashed());
  EXPECT_EQ(Sounds(), 2u);
  EXPECT_TRUE(fx.burst->isPlaying());
  // The third strike takes the last 50, and only this one counts as a kill.
  e.provider->OnTriggerEnter(*player);
  EXPECT_EQ(kills->Kills(), 1) << "three strikes on one sturdy enemy are one kill";
}

TEST_F(EnemyProviderTest, ATriggerLeftOnRepeatsTheDeathAndTheLootButNotTheKill) {
  // One stack worth 10, with the trigger kept on after death, so the same body can strike the dead
  // enemy again.
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 1, 10, 1, /*keepTrigger=*/true);
  Listen(e);
  PlayerKillsRecorder* kills = Add(Detached("Kills", {0, 0, 0}))->AddComponent<PlayerKillsRecorder>();
  int killed = 0;
  listening.push_back(EnemyProvider::OnKilled.Subscribe([&] { ++killed; }));
  SphereCollider* player = Body({0, 1, -1}, true);
  e.provider->OnTriggerEnter(*player);
  e.provider->OnTriggerEnter(*player);
  int deaths = 0, stacks = 0;
  for (const std::string& ev : events) {
    // Finding the prefix at position 0 means the entry starts with it; the comparison adds 1 or 0.
    deaths += ev.rfind("die", 0) == 0;
    stacks += ev.rfind("money", 0) == 0;
  }
  // A strike on a dead enemy runs the death handler and drops loot again. OnKilled is sent the
  // first time only, which is why kills are counted from that signal and not from deaths.
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(stacks, 2);
  EXPECT_EQ(killed, 1) << "an enemy is killed once";
  EXPECT_EQ(kills->Kills(), 1);
  kills->ResetKills();
  EXPECT_EQ(kills->Kills(), 0);
}

TEST_F(EnemyProviderTest, TheBlastChangesTheVelocityOfEveryRagdollBodyInReachWhateverItsMass) {
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 0);
  SphereCollider* player = Body({0, 1, -1}, true);
  // The point of the player's sphere nearest to the enemy's origin, about (0, 0.72, -0.72). The
  // ring below is equally far from this point alone, so equal speeds also show that the blast is
  // centred here.
  const Vec3 contact = player->ClosestPoint(e.object->transform().position());
  // A crowd of a hundred limp bodies, light and heavy in turn, all as far from the contact;
  // one more just out of reach.
  std::vector<Rigidbody*> parts;
  constexpr int kParts = 100;
  for (int i = 0; i < kParts; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kParts;
    // A hundred bodies on a circle of 1.5 stand about 0.09 apart, so their spheres of radius 0.2
    // overlap. The test runs no frame, which keeps physics from pushing them apart and changing
    // the speeds.
    Rigidbody* part = FreeRagdollPart(contact + 1.5f * Vec3(std::sin(a), 0, std::cos(a)));
    // The masses differ by a factor of 15, and a push that depended on mass would spread the
    // speeds by the same factor.
    part->set_mass(i % 2 ? 0.2f : 3);
    parts.push_back(part);
  }
  Rigidbody* outside = FreeRagdollPart(contact + Vec3(2.5f, 0, 0));
  e.provider->OnTriggerEnter(*player);
  // The first body serves as the measure for the rest, which must match it within a thousandth.
  const float speed = glm::length(parts[0]->velocity());
  EXPECT_GT(speed, 0.5f);
  for (int i = 0; i < kParts; ++i)
    EXPECT_NEAR(glm::length(parts[static_cast<size_t>(i)]->velocity()), speed, 1e-3f * speed) << "body " << i;
  EXPECT_EQ(glm::length(outside->velocity()), 0);
}

TEST_F(EnemyProviderTest, AHandlerThatDestroysTheEnemyDuringItsDeathLetsTheHitFinish) {
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 2, 10);
  Listen(e);
  // Subscribed after Listen's own handler, so the destruction is asked for in the middle of the
  // hit, before loot, blast and signal.
  Connection destroyer = e.health->OnDie.Subscribe([this](SceneObject& dead) { world.Destroy(&dead); });
  e.provider->OnTriggerEnter(*Body({0, 1, -1}, true));
  EXPECT_EQ(events.back(), "dashed");
  EXPECT_EQ(std::count(events.begin(), events.end(), "money 10 rig free"), 2);
  // The object must outlive the call to Destroy: the rest of the hit, the money listener and this
  // reference still use it. Two frames later the reference has to read as empty.
  Ref<SceneObject> gone(e.object);
  Frames(2);
  EXPECT_FALSE(gone);
}

// No trigger call is made by hand here. The dash carries the player from z = 0 through the enemy
// at z = 4, and the crossing must count as exactly one strike.
TEST_F(EnemyProviderTest, ThePlayerLaunchedThroughTheTriggerKillsTheEnemyByPhysics) {
  EnemyParts e = MakeEnemy("E", {0, 0, 4}, 100);
  PlayerParts p = MakePlayer({0, 0, 0});
  int dashed = 0;
  Connection c = EnemyProvider::OnDashed.Subscribe([&] { ++dashed; });
  Frames(60);
  p.dash->DashToNearestTarget();
  Frames(30);
  EXPECT_EQ(dashed, 1);
  EXPECT_FLOAT_EQ(e.health->HP(), 0);
  EXPECT_TRUE(e.object->GetComponent<DashTarget>()->IsDashed());
}

}  // namespace
}  // namespace rd
