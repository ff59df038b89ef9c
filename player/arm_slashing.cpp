/*
 * Turns an arm by a sine of game time; the turns add up, so the sine sets its speed, not its
 * angle.
 */
#include "player/arm_slashing.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace rd {

void ArmSlashing::OnPhysicsStep() {
  _multiplier = _amplitude * std::sin(world().clock().Time() * _speed);
  Transform& t = transform();
  t.RotateLocal(kUp, _multiplier);
  t.SetLocalPosition(Vec3(0));
}

}  // namespace rd
