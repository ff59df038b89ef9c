/*
 * Sets the active flag of the panel's own object, never toggling it.
 */
#include "flow/menu.h"

#include "platform/core/scene_object.h"

namespace rd {

void Menu::OpenMenu() { object().SetActive(true); }

void Menu::CloseMenu() { object().SetActive(false); }

}  // namespace rd
