#pragma once
// The root of a menu panel, naming its kind. A panel is shown and hidden by activating and
// deactivating its scene object, so the components on it run their activation steps each time.

#include "flow/menu_type.h"
#include "platform/core/component.h"

namespace rd {

class Menu : public Behaviour {
 public:
  MenuType type = MenuType::Prepare;

  template <class F>
  static void Describe(F& f) {
    f.Field("type", &Menu::type);
    f.Op("OpenMenu", &Menu::OpenMenu);
    f.Op("CloseMenu", &Menu::CloseMenu);
  }

  void OpenMenu();
  void CloseMenu();
};

}  // namespace rd
