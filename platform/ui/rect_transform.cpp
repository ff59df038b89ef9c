#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/safe_area.h"

namespace rd {

// The local rect and the map from its space to the screen: screen = offset + scale * local.
struct RectTransform::Placement {
  Rect rect;
  Vec2 offset{0};
  Vec2 scale{1};
};

namespace {
bool IsRootCanvas(const SceneObject& o) {
  const Canvas* c = o.GetComponent<Canvas>();
  return c && c->isRoot();
}
}  // namespace

// The part of a placed rect that lies in the screen's safe area, in the rect's own space.
Rect RectTransform::SafePart(const Placement& placed, Vec2 screenSize) const {
  const World* w = object().world();
  if (!w) return placed.rect;
  const Input* input = w->FindService<Input>();
  if (!input) return placed.rect;
  const Input::Insets& covered = input->safeArea();
  const Vec2 safeMin{covered.left * screenSize.x, covered.bottom * screenSize.y};
  const Vec2 safeMax{(1 - covered.right) * screenSize.x, (1 - covered.top) * screenSize.y};
  // Back from the screen into the rect's space, then clipped to the rect.
  const Vec2 a = (safeMin - placed.offset) / placed.scale;
  const Vec2 b = (safeMax - placed.offset) / placed.scale;
  const Rect safe{glm::min(a, b), glm::max(a, b)};
  return Rect{glm::max(placed.rect.min, safe.min), glm::min(placed.rect.max, safe.max)};
}

RectTransform* RectTransform::ParentRect() const {
  if (IsRootCanvas(object())) return nullptr;
  for (const SceneObject* o = object().parent(); o; o = o->parent()) {
    if (auto* rt = o->GetComponent<RectTransform>()) return rt;
    if (IsRootCanvas(*o)) return nullptr;
  }
  return nullptr;
}

RectTransform::Placement RectTransform::Place(Vec2 screenSize) const {
  const Rect screen{Vec2{0}, screenSize};
  if (IsRootCanvas(object())) return Placement{screen};

  Placement parent{screen};
  if (const RectTransform* p = ParentRect()) {
    parent = p->Place(screenSize);
    if (p->GetComponent<SafeArea>()) parent.rect = SafePart(parent, screenSize);
  }

  const Vec2 psize = parent.rect.size();
  const Vec2 boxMin = parent.rect.min + anchorMin * psize;
  const Vec2 boxMax = parent.rect.min + anchorMax * psize;
  const Vec2 size = (boxMax - boxMin) + sizeDelta;
  const Vec2 pivotPoint = boxMin + pivot * (boxMax - boxMin) + anchoredPosition;
  Placement out;
  out.rect.min = pivotPoint - pivot * size;
  out.rect.max = out.rect.min + size;

  // Own scale about the pivot point, then the parent's map.
  const Vec3& ls = transform().localScale();
  const Vec2 s{ls.x, ls.y};
  out.offset = parent.offset + parent.scale * pivotPoint * (Vec2{1} - s);
  out.scale = parent.scale * s;
  return out;
}

Rect RectTransform::LocalRect(Vec2 screenSize) const { return Place(screenSize).rect; }

Rect RectTransform::ScreenRect(Vec2 screenSize) const {
  const Placement p = Place(screenSize);
  const Vec2 a = p.offset + p.scale * p.rect.min;
  const Vec2 b = p.offset + p.scale * p.rect.max;
  // A negative scale mirrors the element; the rect stays ordered.
  return Rect{glm::min(a, b), glm::max(a, b)};
}

Rect RectTransform::ScreenRect() const {
  World* w = object().world();
  if (!w) return ScreenRect(Vec2{Input::kDefaultScreenWidth, Input::kDefaultScreenHeight});
  return ScreenRect(w->Service<Input>().screenSize());
}

}  // namespace rd
