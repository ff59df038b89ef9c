#include "platform/ui/ui_system.h"

#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_target.h"
#include "platform/ui/rect_transform.h"

namespace rd {

UiSystem::UiSystem(World& world) : world_(world), input_(world.Service<Input>()) {
  sampled_ = input_.OnSampled.Subscribe([this] { Dispatch(); });
}

UiSystem::~UiSystem() = default;

bool UiSystem::Click(Button& button) { return button.Click(); }

Button* UiSystem::FindButtonBoundTo(std::string_view op) const {
  std::vector<Button*> buttons;
  world_.FindObjectsOfType(buttons);
  for (Button* b : buttons)
    if (b->clickable() && b->onClick.Calls(op)) return b;
  return nullptr;
}

Button* UiSystem::FindButtonNamed(std::string_view objectName) const {
  std::vector<Button*> buttons;
  world_.FindObjectsOfType(buttons);
  for (Button* b : buttons)
    if (b->clickable() && b->object().name() == objectName) return b;
  return nullptr;
}

bool UiSystem::Press(std::string_view name) {
  Button* b = FindButtonBoundTo(name);
  if (!b) b = FindButtonNamed(name);
  return b && b->Click();
}

PointerTarget* UiSystem::HitTest(Vec2 screen) const {
  std::vector<PointerTarget*> targets;
  world_.FindObjectsOfType(targets);
  const Vec2 size = input_.screenSize();
  PointerTarget* best = nullptr;
  int bestOrder = 0;
  // Later in search order is drawn later, so among equal sort orders the last hit wins.
  for (PointerTarget* t : targets) {
    if (!t->isActiveAndEnabled()) continue;
    const Canvas* canvas = Canvas::Of(t->object());
    if (!canvas || !canvas->enabled()) continue;
    const RectTransform* rt = t->GetComponent<RectTransform>();
    if (!rt || !rt->ScreenRect(size).Contains(screen)) continue;
    if (!best || canvas->sortingOrder >= bestOrder) {
      best = t;
      bestOrder = canvas->sortingOrder;
    }
  }
  return best;
}

void UiSystem::Dispatch() {
  // Replayed from a copy, as a handler may sample input again while they are replayed. The
  // copy reuses the last frame's buffer (a nested dispatch finds it taken and makes its own),
  // so a steady drag allocates nothing.
  std::vector<PointerEvent> events = std::move(replay_);
  events.assign(input_.pointerEvents().begin(), input_.pointerEvents().end());
  for (const PointerEvent& e : events) {
    const Vec2 screen = input_.NormalizedToScreen(e.normalized);
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        pressed_ = HitTest(screen);
        if (PointerTarget* t = pressed_.get()) t->OnPointerPress(screen);
        break;
      case PointerEvent::Kind::Move:
        if (PointerTarget* t = pressed_.get()) t->OnPointerDrag(screen);
        break;
      case PointerEvent::Kind::Up:
        if (PointerTarget* t = pressed_.get()) {
          pressed_.reset();
          t->OnPointerRelease(screen);
        }
        break;
    }
  }
  events.clear();
  replay_ = std::move(events);
}

}  // namespace rd
