/*
 * Spawns the configured number of money stacks above the object and throws each one up at the same
 * speed in a random direction.
 */
#include "enemies/loot.h"

#include "enemies/money_stack.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"

namespace rd {
namespace {
constexpr float kDropHeight = 1;
constexpr float kThrowSpeed = 2;
constexpr float kThrowUp = 3;
}  // namespace

void Loot::DropLoot() {
  // Checked before the template is required, so an object with a count of zero may leave the
  // template unset.
  if (_count <= 0) return;
  const SceneObject& money = RequireReference(_moneyTemplate, *this, "_moneyTemplate");
  Random& random = Random::Shared();
  const float r = _lootDropRadius;
  for (int i = 0; i < _count; ++i) {
    SceneObject* stack = world().Instantiate(money);
    // Each draw in its own statement: the order of the draws is part of a replay.
    const float x = random.Range(-r, r);
    const float z = random.Range(-r, r);
    stack->transform().SetPosition(transform().position() + Vec3(x, kDropHeight, z));
    stack->transform().SetRotation(random.Rotation());
    const float a = random.Range(-1.0f, 1.0f);
    const float b = random.Range(-1.0f, 1.0f);
    MoneyStack* ms = stack->GetComponent<MoneyStack>();
    Rigidbody* rb = ms ? ms->rb.get() : nullptr;
    if (!rb) throw MissingReference(MissingReferenceMessage(*this, "_moneyTemplate's MoneyStack.rb"));
    // Normalizing makes kThrowUp set the steepness, not the speed. With a = b = 1 the direction is
    // (1, 3, 1) / 3.32, about 25 degrees off vertical, the widest tilt possible; the speed stays
    // 2.
    rb->AddForce(kThrowSpeed * glm::normalize(Vec3(a, kThrowUp, b)), ForceMode::VelocityChange);
  }
}

}  // namespace rd
