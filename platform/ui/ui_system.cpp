/*
 * Routes sampled pointer events to UI elements and lets code click buttons by name. Each input
 * sample runs Dispatch, which replays the input's pointer events: a down raycasts for the topmost
 * element and keeps its target in pressed_, and the moves and the up that follow go to that target
 * without a new raycast. Press skips the raycast and calls Button::Click on the button it finds.
 */
#include "platform/ui/ui_system.h"

#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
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

// A clickable button whose onClick calls `name` wins over one whose object bears that name.
bool UiSystem::Press(std::string_view name) {
  Button* b = FindButtonBoundTo(name);
  if (!b) b = FindButtonNamed(name);
  return b && b->Click();
}

namespace {
PointerTarget* TargetOf(SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* t = c->As<PointerTarget>(); t && t->isActiveAndEnabled()) return t;
  return nullptr;
}
}  // namespace

UiSystem::Hit UiSystem::Raycast(Vec2 screen) const {
  const Vec2 size = input_.screenSize();
  Behaviour* top = nullptr;
  int topOrder = 0;
  // Later in search order is drawn later, so among equal sort orders the last hit wins.
  world_.VisitActive([&](SceneObject& o) {
    const RectTransform* rt = nullptr;
    for (const auto& c : o.components()) {
      // A pointer target is hit whatever its look; a graphic counts only while its raycastTarget
      // is on.
      Behaviour* element = c->As<PointerTarget>();
      if (!element)
        if (auto* g = c->As<Graphic>(); g && g->raycastTarget) element = g;
      if (!element || !element->isActiveAndEnabled()) continue;
      const Canvas* canvas = Canvas::Of(o);
      if (!canvas || !canvas->enabled()) continue;
      // The rect belongs to the object, so with none, or with the point outside it, no other
      // component here can be hit either.
      if (!rt && !(rt = o.GetComponent<RectTransform>())) break;
      if (!rt->ScreenRect(size).Contains(screen)) break;
      // Elements visited with sort orders 0, 1, 1, 0 leave the third on top.
      if (!top || canvas->sortingOrder >= topOrder) {
        top = element;
        topOrder = canvas->sortingOrder;
      }
    }
    return true;
  });
  if (!top) return {};
  PointerTarget* target = top->As<PointerTarget>();
  // A hit graphic passes the press to the nearest active target on its object or above, so an
  // image on a button's child still presses the button. With no such target the press goes to
  // nobody, yet overUi is true.
  for (SceneObject* o = &top->object(); o && !target; o = o->parent()) target = TargetOf(*o);
  return {target, !(target && target->sharesPressWithGame())};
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
      case PointerEvent::Kind::Down: {
        const Hit hit = Raycast(screen);
        // Replaced on every down, even by null, so the moves after a press that hit no target
        // reach nobody.
        pressed_ = hit.target;
        input_.MarkPointerOverUi(hit.overUi);
        if (PointerTarget* t = pressed_.get()) t->OnPointerPress(screen);
        break;
      }
      case PointerEvent::Kind::Move:
        if (PointerTarget* t = pressed_.get()) t->OnPointerDrag(screen);
        break;
      case PointerEvent::Kind::Up:
        if (PointerTarget* t = pressed_.get()) {
          // Reset before the handler runs, so a dispatch nested in it does not find this press
          // still held and release it twice.
          pressed_.reset();
          t->OnPointerRelease(screen);
        }
        break;
    }
  }
  // Clearing keeps the capacity, which the move hands back for the next sample.
  events.clear();
  replay_ = std::move(events);
}

}  // namespace rd
