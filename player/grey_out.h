#pragma once
// The dead look shared by Character and GreyWhenDie: the "_Color" override on the renderer a
// component names, or, when it names none, on every mesh renderer of the body below `body`
// (inactive parts too, so a part shown later is grey as well). Bodies built from nested
// template instances cannot name their renderers from the outer file; the walk finds them.

#include "platform/core/math.h"

namespace rd {

class MeshRenderer;
class SceneObject;

// `named`: the component's fields named a renderer when it was created. A named renderer
// destroyed since (`renderer` null) leaves nothing to grey; it never widens to the body.
void GreyOut(bool named, MeshRenderer* renderer, const SceneObject& body, Color dead);

}  // namespace rd
