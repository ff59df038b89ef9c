#pragma once
// A button's way to start the active scene again from its file, replacing every loaded scene.

#include "platform/core/component.h"

namespace rd {

class RestartScene : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Op("ReloadScene", &RestartScene::ReloadScene);
  }

  void ReloadScene();
};

}  // namespace rd
