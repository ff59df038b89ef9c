#pragma once
// A world with a 1000 x 2000 pixel screen and one root canvas, and helpers to place
// elements and drive the pointer by pixels.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace rd {

inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
}

}  // namespace rd

namespace rd::test {

class UiFixture : public ::testing::Test {
 public:
  static constexpr Vec2 kScreen{1000, 2000};

  UiFixture() {
    world.clock().physicsStep = 1000;
    input.SetScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    canvasObject = world.CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>();
  }

  // An element of `size` pixels centred at `center` (pixels) on its parent, the canvas by
  // default.
  SceneObject* Element(const std::string& name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent ? parent : canvasObject);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = Vec2{0};
    rt->sizeDelta = size;
    rt->anchoredPosition = center;
    return o;
  }

  Vec2 Norm(Vec2 pixels) const { return pixels / kScreen; }
  void Down(Vec2 px) { input.QueuePointerDown(Norm(px)); }
  void Move(Vec2 px) { input.QueuePointerMove(Norm(px)); }
  void Up(Vec2 px) { input.QueuePointerUp(Norm(px)); }
  void Frame() { world.Step(1.0 / 60); }

  World world;
  Input& input = world.Service<Input>();
  UiSystem& ui = world.Service<UiSystem>();
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace rd::test
