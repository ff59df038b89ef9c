/*
 * Ties each UI component class to the name scene data uses for it, with one Register call per
 * class on the registry the caller passes in.
 */
#include "platform/ui/ui_types.h"

#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/icon_row.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace rd {

void RegisterUiTypes(TypeRegistry& registry) {
  // The string is the key scene data spells out, so it must stay the same if the class is renamed.
  registry.Register<RectTransform>("RectTransform");
  registry.Register<Canvas>("Canvas");
  registry.Register<Image>("Image");
  registry.Register<RawImage>("RawImage");
  registry.Register<Text>("Text");
  registry.Register<Slider>("Slider");
  registry.Register<Button>("Button");
  registry.Register<Joystick>("Joystick");
  registry.Register<IconRow>("IconRow");
  registry.Register<SafeArea>("SafeArea");
}

}  // namespace rd
