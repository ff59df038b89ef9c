#pragma once
// Shows the panel of one kind and hides the other listed panels. One in the main scene.
// Panels not listed in menuItems are never hidden by it.

#include <vector>

#include "flow/menu.h"
#include "platform/core/component.h"

namespace rd {

class MenuSwitcher : public Behaviour {
 public:
  // The panels it switches, in the order they are tested.
  std::vector<Ref<Menu>> menuItems;

  template <class F>
  static void Describe(F& f) {
    f.Field("menuItems", &MenuSwitcher::menuItems);
  }

  // Opens each listed panel of this kind in list order (each one hiding all listed panels
  // first), so with several of that kind only the last stays shown, and with none nothing
  // changes. An empty element is a scene fault: it is logged and ends the operation there.
  void OpenMenu(MenuType type);
  // Hides every listed panel, then shows `menu`, listed or not.
  void OpenMenu(Menu& menu);

 private:
  // False when it met an empty element (and has logged it).
  bool CloseAllMenu();
  bool ReportEmpty(size_t index) const;
};

}  // namespace rd
