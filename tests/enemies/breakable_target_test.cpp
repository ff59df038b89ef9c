/*
 * Hands BreakableTarget::OnTriggerEnter two bodies in turn, one plain and one with Damaging, and
 * checks that just the second breaks the crate. SetUp builds the crate with an intact form, a
 * hidden broken form, a trigger and a sound, and wires them into the component's fields. The test
 * then reads each of those parts back, along with the health and the dash signal.
 */
#include "enemies/breakable_target.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/audio/sound_source.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

class BreakableTargetTest : public test::CombatTest {
 protected:
  void SetUp() override {
    auto o = Detached("Crate", {0, 0, 0});
    health = o->AddComponent<Health>();
    o->AddComponent<DashTarget>();
    trigger = o->AddComponent<BoxCollider>();
    trigger->set_isTrigger(true);
    auto wholeForm = Detached("Whole", {0, 0.5f, 0});
    auto pieceForm = Detached("Pieces", {0, 0, 0});
    // The broken form starts hidden, so finding it active later can only come from the break.
    pieceForm->SetActive(false);
    auto* breakable = o->AddComponent<BreakableTarget>();
    // The addresses are taken before the forms are moved into the crate below; after std::move the
    // local pointers no longer hold them.
    test::SetField(*breakable, "_disableOnDie", std::vector<Ref<SceneObject>>{Ref<SceneObject>(wholeForm.get())});
    test::SetField(*breakable, "_enableOnDie", std::vector<Ref<SceneObject>>{Ref<SceneObject>(pieceForm.get())});
    test::SetField(*breakable, "_deactivateCollidersOnDie", std::vector<Ref<Collider>>{Ref<Collider>(trigger)});
    auto* sound = o->AddComponent<SoundSource>();
    sound->clip = "break";
    test::SetField(*breakable, "_breakSFX", Ref<SoundSource>(sound));
    whole = wholeForm.get();
    pieces = pieceForm.get();
    o->AddChild(std::move(wholeForm));
    o->AddChild(std::move(pieceForm));
    crate = Add(std::move(o));
  }
  Collider* Body(bool damaging) {
    auto o = Detached("Body", {0, 0, -1});
    o->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* c = o->AddComponent<SphereCollider>();
    if (damaging) o->AddComponent<Damaging>();
    Add(std::move(o));
    return c;
  }
  SceneObject* crate = nullptr;
  SceneObject* whole = nullptr;
  SceneObject* pieces = nullptr;
  Health* health = nullptr;
  BoxCollider* trigger = nullptr;
};

TEST_F(BreakableTargetTest, TheLaunchedBodyBreaksItWithoutAKillSignal) {
  int dashed = 0;
  Connection c = EnemyProvider::OnDashed.Subscribe([&] { ++dashed; });
  BreakableTarget& breakable = *crate->GetComponent<BreakableTarget>();
  breakable.OnTriggerEnter(*Body(false));
  EXPECT_FLOAT_EQ(health->HP(), 100);
  breakable.OnTriggerEnter(*Body(true));
  EXPECT_FLOAT_EQ(health->HP(), 0);
  EXPECT_FALSE(whole->activeSelf());
  EXPECT_TRUE(pieces->activeSelf());
  EXPECT_FALSE(trigger->enabled());
  EXPECT_TRUE(crate->GetComponent<DashTarget>()->IsDashed());
  EXPECT_EQ(world.Service<Audio>().CountOf("break"), 1u);
  // Breaking marks the DashTarget as dashed and empties the health, yet EnemyProvider::OnDashed
  // stays silent, so a crate never passes for a struck enemy.
  EXPECT_EQ(dashed, 0);
}

}  // namespace
}  // namespace rd
