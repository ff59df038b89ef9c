/*
 * Turns an arm in proportion to frame time, so its speed does not depend on the frame rate.
 */
#include "player/arm_swinning.h"

#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace rd {

void ArmSwinning::OnFrame() {
  Transform& t = transform();
  t.RotateLocal(kUp, _angularSpeed * _turn * world().clock().DeltaTime());
  t.SetLocalPosition(Vec3(0));
}

}  // namespace rd
