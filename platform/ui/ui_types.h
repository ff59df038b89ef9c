#pragma once
// Makes the UI components nameable in scene files: "RectTransform", "Canvas", "Image",
// "RawImage", "Text", "Slider", "Button", "Joystick".

namespace rd {

class TypeRegistry;
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace rd
