#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/safe_area.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rd {
namespace {

struct RectCase {
  const char* name;
  bool inPanel;  // below a 400 x 400 panel centred on the screen, else on the canvas
  Vec2 panelScale;
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Rect expected;
};

using RectTransformTest = test::UiFixture;

class RectLayout : public test::UiFixture, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectLayout, AnchorsPivotAndSizeGiveTheScreenRect) {
  const RectCase& c = GetParam();
  SceneObject* parent = canvasObject;
  if (c.inPanel) {
    parent = Element("panel", kScreen * 0.5f, Vec2{400});
    parent->transform().SetLocalScale(Vec3{c.panelScale, 1});
  }
  SceneObject* o = world.CreateObject("element", parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = c.anchorMin;
  rt->anchorMax = c.anchorMax;
  rt->pivot = c.pivot;
  rt->sizeDelta = c.sizeDelta;
  rt->anchoredPosition = c.anchoredPosition;
  EXPECT_EQ(rt->ScreenRect(), c.expected);
}

// Screen 1000 x 2000 pixels, origin bottom-left.
INSTANTIATE_TEST_SUITE_P(
    Ui, RectLayout,
    ::testing::Values(
        RectCase{"CentredFixedSize", false, {1, 1}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0},
                 {{400, 950}, {600, 1050}}},
        RectCase{"StretchedOverTheScreen", false, {1, 1}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0},
                 {{0, 0}, {1000, 2000}}},
        RectCase{"StretchedWithMargins", false, {1, 1}, {0, 0}, {1, 1}, {.5f, .5f}, {-100, -200}, {0, 0},
                 {{50, 100}, {950, 1900}}},
        RectCase{"BottomLeftCornerOffset", false, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20},
                 {{10, 20}, {110, 70}}},
        RectCase{"TopRightCornerOffsetInwards", false, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20},
                 {{890, 1930}, {990, 1980}}},
        RectCase{"PointAnchorAtAFractionOfTheWidth", false, {1, 1}, {.2f, .5f}, {.2f, .5f}, {.5f, .5f},
                 {20, 20}, {0, 0}, {{190, 990}, {210, 1010}}},
        RectCase{"TopBarStretchedAcross", false, {1, 1}, {0, 1}, {1, 1}, {.5f, 1}, {0, 100}, {0, 0},
                 {{0, 1900}, {1000, 2000}}},
        RectCase{"LeftHalfWiderPivotOnItsLeftEdge", false, {1, 1}, {0, 0}, {.5f, 1}, {0, .5f}, {100, 0},
                 {5, 0}, {{5, 0}, {605, 2000}}},
        RectCase{"QuarterOfAPanel", true, {1, 1}, {.5f, 0}, {1, .5f}, {.5f, .5f}, {0, 0}, {0, 0},
                 {{500, 800}, {700, 1000}}},
        RectCase{"StretchedInAHalfScaledPanel", true, {.5f, .5f}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0},
                 {{400, 900}, {600, 1100}}},
        // The panel's scale works about its pivot, the screen centre, and carries the child.
        RectCase{"CornerOfAHalfScaledPanel", true, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0},
                 {{400, 900}, {450, 950}}},
        RectCase{"PanelFlattenedToALine", true, {1, 0}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0},
                 {{300, 1000}, {700, 1000}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RectTransformTest, RootCanvasIsTheScreenWhateverItsOwnFields) {
  auto* rootRect = canvasObject->GetComponent<RectTransform>();
  rootRect->sizeDelta = {5, 5};
  rootRect->anchoredPosition = {300, 300};
  canvasObject->transform().SetLocalScale(Vec3{0.5f});
  EXPECT_EQ(rootRect->ScreenRect(), (Rect{{0, 0}, {1000, 2000}}));

  SceneObject* o = world.CreateObject("full", canvasObject);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  EXPECT_EQ(rt->ScreenRect(), (Rect{{0, 0}, {1000, 2000}}));

  // The screen size comes from the Input service at the time of asking.
  input.SetScreenSize(500, 400);
  EXPECT_EQ(rt->ScreenRect(), (Rect{{0, 0}, {500, 400}}));
}

TEST_F(RectTransformTest, ANestedCanvasIsLaidOutLikeAnyElement) {
  SceneObject* panel = Element("panel", {500, 1000}, {400, 400});
  panel->AddComponent<Canvas>();
  SceneObject* child = world.CreateObject("child", panel);
  auto* rt = child->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  EXPECT_EQ(rt->ScreenRect(), (Rect{{300, 800}, {700, 1200}}));
}

// A full-screen panel with a safe area on a screen whose top tenth (a notch) and bottom
// twentieth (a home bar) are covered: the panel keeps the whole screen (its veil covers
// it), its children are laid out in what is left, and a half-scaled panel carries that over.
TEST_F(RectTransformTest, ASafeAreaLaysOutTheChildrenClearOfTheCoveredEdges) {
  SceneObject* panel = world.CreateObject("panel", canvasObject);
  auto* panelRect = panel->AddComponent<RectTransform>();
  panelRect->anchorMin = {0, 0};
  panelRect->anchorMax = {1, 1};
  panelRect->sizeDelta = {0, 0};
  panel->AddComponent<SafeArea>();
  SceneObject* bar = world.CreateObject("bar", panel);
  auto* barRect = bar->AddComponent<RectTransform>();
  barRect->anchorMin = {0, 1};
  barRect->anchorMax = {1, 1};
  barRect->pivot = {0.5f, 1};
  barRect->sizeDelta = {0, 100};
  SceneObject* button = Element("button", {500, 0}, {200, 100}, panel);
  button->GetComponent<RectTransform>()->pivot = {0.5f, 0};

  EXPECT_EQ(barRect->ScreenRect(), (Rect{{0, 1900}, {1000, 2000}})) << "no covered edge, no change";
  input.SetSafeArea({.top = 0.1f, .bottom = 0.05f, .left = 0.02f, .right = 0});
  EXPECT_EQ(panelRect->ScreenRect(), (Rect{{0, 0}, {1000, 2000}})) << "the panel's own rect";
  EXPECT_EQ(barRect->ScreenRect(), (Rect{{20, 1700}, {1000, 1800}})) << "the top bar under the notch";
  EXPECT_EQ(button->GetComponent<RectTransform>()->ScreenRect(), (Rect{{420, 100}, {620, 200}}))
      << "the bottom button above the home bar";

  // Scaled about its centre (a panel popping in): shrunk inside the safe area it has nothing
  // to avoid; grown past it, its children still end at the notch.
  const struct {
    float scale, barTop;
  } scales[] = {{0.5f, 1500}, {1.2f, 1800}};
  for (const auto& c : scales) {
    panel->transform().SetLocalScale(Vec3{c.scale});
    EXPECT_NEAR(barRect->ScreenRect().max.y, c.barTop, 1e-3) << "scale " << c.scale;
  }

  // A reading of half the screen or more from one side is not a device's edge.
  input.SetSafeArea({.top = 0.6f});
  EXPECT_EQ(input.safeArea(), Input::Insets{});
}

}  // namespace
}  // namespace rd
