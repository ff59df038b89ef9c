/*
 * Runs an integer tween on the caller's own number and copies it into the label at each update.
 */
#include "ui/counter_roll.h"

#include <string>

#include "platform/core/component.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/text.h"

namespace rd {

void RollCounter(Behaviour& owner, int32_t& value, Text& label, int32_t end, float seconds, bool unscaled) {
  // The tween keeps this address, so the number must live as long as the owner, normally as its
  // member.
  int32_t* v = &value;
  Ref<Text> text(&label);
  Tweens(owner.world())
      .To<int>([v] { return *v; }, [v](int x) { *v = x; }, end, seconds)
      .SetTarget(static_cast<const Object*>(&owner))
      .SetUnscaled(unscaled)
      .OnUpdate([v, text] {
        if (Text* t = text.get()) t->text = std::to_string(*v);
      });
}

}  // namespace rd
