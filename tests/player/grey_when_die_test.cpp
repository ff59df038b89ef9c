// The dead look: a named renderer alone, or, with none named, every mesh renderer of the
// body; the bodies of the content come from nested rig instances, which cannot be named.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "platform/physics/collision.h"
#include "platform/ragdoll/humanoid_rig.h"
#include "platform/render/mesh_renderer.h"
#include "player/damaging_arm.h"
#include "player/grey_when_die.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

// Compared exactly with drawnColor(), so the same constant is both set as the dead colour and
// looked for afterwards.
constexpr Color kGrey{0.55f, 0.55f, 0.55f, 1};
constexpr Color kRed{0.9f, 0.2f, 0.2f, 1};

// Gives the tests renderers that start red and a way to read back, as one string, which of them
// have turned grey.
class GreyOutTest : public test::CombatTest {
 protected:
  static MeshRenderer* Renderer(SceneObject& o) {
    auto* r = o.AddComponent<MeshRenderer>();
    r->color = kRed;
    return r;
  }
  // Joins the owners' names in the order of the vector, one space between them. The result is
  // empty when none is grey, so the order in which a test collects its renderers is part of what
  // it expects.
  static std::string Greyed(const std::vector<MeshRenderer*>& renderers) {
    std::string s;
    for (MeshRenderer* r : renderers)
      if (r->drawnColor() == kGrey) s += (s.empty() ? "" : " ") + r->object().name();
    return s;
  }
};

TEST_F(GreyOutTest, GreyWhenDieGreysTheNamedRendererOrElseEveryRendererBelowIt) {
  struct Case {
    const char* what;
    const char* named;  // the object whose renderer `_renderer` names, or nullptr
    bool destroyNamed;  // that renderer is gone before the death
    const char* greyed;
  };
  const Case cases[] = {
      {"none named: the root and every part below, hidden ones too", nullptr, false, "Target Body Hand"},
      {"one named: that one alone", "Body", false, "Body"},
      {"the named one destroyed: nothing, never the whole body", "Body", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = Detached("Target", {0, 0, 0});
    auto body = Detached("Body", {0, 1, 0});
    auto hand = Detached("Hand", {0.5f, 0, 0});
    // Inactive before the death, so the first case also shows that a hidden part is greyed.
    hand->SetActive(false);
    // The order gives "Target Body Hand", and index 1 is the Body, which the named and the
    // destroyed cases rely on.
    std::vector<MeshRenderer*> renderers{Renderer(*target), Renderer(*body), Renderer(*hand)};
    auto* health = target->AddComponent<Health>();
    auto* grey = target->AddComponent<GreyWhenDie>();
    test::SetField(*grey, "_health", Ref<Health>(health));
    test::SetField(*grey, "_deadColor", kGrey);
    if (c.named) test::SetField(*grey, "_renderer", Ref<MeshRenderer>(renderers[1]));
    body->AddChild(std::move(hand));
    target->AddChild(std::move(body));
    SceneObject* t = Add(std::move(target));
    // A root of its own outside the target. It stays in the list, so greying that left the
    // target's tree would add "Bystander" to the string.
    SceneObject* other = Add(Detached("Bystander", {3, 0, 0}));
    renderers.push_back(Renderer(*other));
    // A reference whose renderer is gone must not be taken for one that was not set, or the whole
    // body would turn grey. The pointer leaves the list too, because Greyed would otherwise read a
    // destroyed renderer.
    if (c.destroyNamed) {
      world.Destroy(renderers[1]);
      Frames(1);
      renderers.erase(renderers.begin() + 1);
    }
    health->ApplyDamage(1000);
    EXPECT_EQ(Greyed(renderers), c.greyed);
    world.Destroy(t);
    world.Destroy(other);
    Frames(1);
  }
}

TEST_F(GreyOutTest, ACharacterWithoutANamedRendererGreysItsPuppetsBodyOnly) {
  auto root = Detached("Fighter", {0, 0, 0});
  auto ring = Detached("Ring", {0, 0, 0});
  MeshRenderer* ringRenderer = Renderer(*ring);
  auto rigRoot = Detached("Rig", {0, 0, 0});
  HumanoidRig rig = BuildHumanoidRig(*rigRoot, {});
  std::vector<MeshRenderer*> body;
  // Hangs one mesh below each rig part, so the renderers sit deeper than the parts themselves and
  // have to be found by descending from them.
  for (SceneObject* part : rig.parts) {
    auto mesh = Detached(part->name() + "Mesh", {0, 0, 0});
    body.push_back(Renderer(*mesh));
    part->AddChild(std::move(mesh));
  }
  auto* enemy = root->AddComponent<Enemy>();
  enemy->gameSettings = Ref<GameSettings>(&settings);
  test::SetField(*enemy, "_puppet", Ref<Puppet>(rig.puppet));
  test::SetField(*enemy, "_health", 10.0f);
  test::SetField(*enemy, "_deadColor", kGrey);
  root->AddChild(std::move(rigRoot));
  // The ring is a sibling of the rig below the same root. Greying from the enemy's root would
  // reach it, greying from the puppet's body does not.
  root->AddChild(std::move(ring));
  Add(std::move(root));
  auto armObject = Detached("Arm", {0, 1, 3});
  armObject->AddComponent<DamagingArm>();
  SceneObject* arm = Add(std::move(armObject));
  Frames(40);  // past the grace period

  Collision c;
  c.object = arm;
  // Raises the hit by hand on muscle 0 instead of letting physics find a contact. The arm carries
  // the DamagingArm, which is what makes the collision cost health.
  rig.puppet->OnMuscleCollision.Raise(MuscleCollision{0, c, false});
  // Stops here if the hit did not kill, since the colours below say something only about a dead
  // enemy.
  ASSERT_FLOAT_EQ(enemy->health(), 0);
  for (MeshRenderer* r : body) EXPECT_EQ(r->drawnColor(), kGrey) << r->object().name();
  EXPECT_EQ(ringRenderer->drawnColor(), kRed);  // not part of the body
}

}  // namespace
}  // namespace rd
