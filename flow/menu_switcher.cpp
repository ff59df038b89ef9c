/*
 * Walks the listed panels by index, so that an empty element can be logged with its position, and
 * hides them all before showing one. An empty element anywhere makes the closing pass fail, and
 * then no panel is opened.
 */
#include "flow/menu_switcher.h"

#include "levels/required_reference.h"
#include "platform/log/log.h"

namespace rd {

// The result is always false, so CloseAllMenu can return it directly.
bool MenuSwitcher::ReportEmpty(size_t index) const {
  log::Error(MissingReferenceMessage(*this, "menuItems/" + std::to_string(index)));
  return false;
}

void MenuSwitcher::OpenMenu(MenuType type) {
  for (size_t i = 0; i < menuItems.size(); ++i) {
    Menu* menu = menuItems[i].get();
    if (!menu) {
      ReportEmpty(i);
      return;
    }
    if (menu->type != type) continue;
    if (!CloseAllMenu()) return;
    menu->OpenMenu();
  }
}

void MenuSwitcher::OpenMenu(Menu& menu) {
  if (!CloseAllMenu()) return;
  menu.OpenMenu();
}

bool MenuSwitcher::CloseAllMenu() {
  for (size_t i = 0; i < menuItems.size(); ++i) {
    Menu* menu = menuItems[i].get();
    if (!menu) return ReportEmpty(i);
    menu->CloseMenu();
  }
  return true;
}

}  // namespace rd
