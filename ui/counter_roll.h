#pragma once
// The rolling number of the money counters: tweens an integer shown in a text label from
// its current value to `end`, writing the label on every update. The tween belongs to
// `owner` and dies with it.

#include <cstdint>

namespace rd {

class Behaviour;
class Text;

void RollCounter(Behaviour& owner, int32_t& value, Text& label, int32_t end, float seconds, bool unscaled);

}  // namespace rd
