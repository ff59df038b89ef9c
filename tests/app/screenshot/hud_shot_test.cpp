// The start panel and the HUD of play on the first level, drawn offscreen by the window front
// end and checked by their properties: the drawn hand teaches the first tap and goes once the
// game is tapped, buttons read (contrast and padding), and during play no UI pixel lies on the
// way ahead of the player. The PNGs stay in the build folder for a person to look at.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "flow/game.h"
#include "flow/game_behaviour.h"
#include "flow/prepare.h"
#include "platform/camera/camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/icon_row.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "player/player_provider.h"
#include "tests/app/screenshot/png.h"
#include "tests/app/screenshot/shipped_game.h"
#include "ui/combo_ui.h"
#include "ui/currency_listener_ui.h"
#include "ui/hand.h"
#include "ui/sector_enemies_count_ui.h"

namespace rd::app {
namespace {

using test::Png;
using test::Pixel;

// Relative luminance and contrast ratio of two opaque colours, as the accessibility guidelines
// define them.
float Luminance(Color c) {
  auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float Contrast(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Whether `p` lies in a corner square of `r` where a rounded shape of that radius shows what
// is behind it.
bool InCorner(const Rect& r, Vec2 p, float radius) {
  const bool side = p.x < r.min.x + radius || p.x > r.max.x - radius;
  const bool end = p.y < r.min.y + radius || p.y > r.max.y - radius;
  return side && end;
}

class HudShotTest : public test::ShippedGameShot {
 public:
  Vec2 Screen() { return world.Service<Input>().screenSize(); }
  Rect RectOf(const SceneObject& o) { return o.GetComponent<RectTransform>()->ScreenRect(Screen()); }
  GameState* State() {
    auto* game = world.FindObjectOfType<GameBehaviour>();
    return game ? game->currentState() : nullptr;
  }
  Hand* TheHand() { return world.FindObjectOfType<Hand>(); }
  SceneObject* ActiveNamed(const std::string& name) {
    SceneObject* found = nullptr;
    world.VisitActive([&](SceneObject& o) {
      if (o.name() == name) found = &o;
      return !found;
    });
    return found;
  }
  // The picture's pixel under a point of the game's screen.
  Pixel At(const Png& png, Vec2 screen) {
    return png.At(static_cast<int>(screen.x / Screen().x * static_cast<float>(png.width())),
                  static_cast<int>((1 - screen.y / Screen().y) * static_cast<float>(png.height())));
  }
  // Where the player's body is on screen: the box of its drawn parts, with a margin for
  // their size.
  Rect PlayerOnScreen() {
    const Camera* camera = Camera::Main(world);
    Transform* player = PlayerProvider::playerTransform.get();
    EXPECT_TRUE(camera && player);
    if (!camera || !player) return {};
    // The rig's parts only: the ring on the ground and the line to the next target are no body.
    SceneObject* rig = &player->object();
    for (const auto& child : player->object().children())
      if (child->name() == "Rig") rig = child.get();
    std::vector<MeshRenderer*> parts;
    rig->GetComponentsInChildren(parts);
    Rect r{Vec2(1e9f), Vec2(-1e9f)};
    for (MeshRenderer* part : parts) {
      const Vec3 p = camera->WorldToScreenPoint(part->transform().position());
      r.min = glm::min(r.min, Vec2(p.x, p.y));
      r.max = glm::max(r.max, Vec2(p.x, p.y));
    }
    return {r.min - Vec2(40), r.max + Vec2(40)};
  }
  // Every UI element that draws something this frame, with the rect it draws in.
  struct Drawn {
    std::string name;
    Rect rect;
  };
  std::vector<Drawn> DrawnUi() {
    std::vector<Drawn> out;
    world.VisitActive([&](SceneObject& o) {
      const Canvas* canvas = Canvas::Of(o);
      if (!canvas || !canvas->isActiveAndEnabled()) return true;
      auto* rt = o.GetComponent<RectTransform>();
      if (!rt) return true;
      bool draws = false;
      for (const auto& c : o.components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b || !b->isActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(b)) {
          const auto* t = dynamic_cast<Text*>(g);
          draws |= g->color.a > 0 && (!t || !t->text.empty());
        } else if (auto* row = dynamic_cast<IconRow*>(b)) {
          draws |= row->count > 0;
        } else if (auto* button = dynamic_cast<Button*>(b)) {
          draws |= button->color.a > 0 || !button->text.empty();
        } else if (dynamic_cast<Slider*>(b)) {
          draws = true;
        }
      }
      if (draws) out.push_back({o.name(), rt->ScreenRect(Screen())});
      return true;
    });
    return out;
  }
};

TEST_F(HudShotTest, TheStartPanelShowsTheDrawnHandAtTheStartButtonAndButtonsThatRead) {
  ASSERT_NE(dynamic_cast<Prepare*>(State()), nullptr);
  Hand* hand = TheHand();
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(hand->Showing()) << "the start panel teaches the tap";
  Png png(Shot("start_panel_hand.png"));
  ASSERT_TRUE(png.ok()) << IMG_GetError();

  // The hand is drawn as a hand: its fill and its dark outline both show in its rect, and the
  // fingertip points into the start button, clear of the player.
  const Rect handRect = RectOf(hand->object());
  const Color skin = hand->GetComponent<Image>()->color;
  int fill = 0, outline = 0, total = 0;
  for (float y = handRect.min.y; y < handRect.max.y; y += 2)
    for (float x = handRect.min.x; x < handRect.max.x; x += 2, ++total) {
      const Pixel p = At(png, {x, y});
      fill += p.Distance(skin) <= 24;
      outline += p.Distance({0.1f, 0.1f, 0.14f, 1}) <= 30;
    }
  ASSERT_GT(total, 100);
  EXPECT_GT(fill, total / 5) << "too little of the hand's colour in its rect";
  EXPECT_GT(outline, total / 40) << "the hand has no outline";
  EXPECT_LT(fill + outline, total * 9 / 10) << "the hand fills its rect like a block";
  Button* start = world.Service<UiSystem>().FindButtonBoundTo("StartGame");
  ASSERT_NE(start, nullptr);
  const Rect startRect = RectOf(start->object());
  const Vec2 tip{handRect.min.x + handRect.width() * 0.4f, handRect.max.y};
  EXPECT_TRUE(startRect.Contains(tip - Vec2(0, 8))) << "the hand does not point at the start button";
  EXPECT_FALSE(Overlap(handRect, PlayerOnScreen())) << "the hand covers the player";

  // Every button of the panel: the one rounded shape, a label of at least 4.5:1 contrast, and
  // room between the label's glyphs and the button's edge.
  std::vector<Button*> buttons;
  world.FindObjectsOfType(buttons);
  int checked = 0;
  for (Button* b : buttons) {
    if (!b->isActiveAndEnabled()) continue;
    SCOPED_TRACE(b->object().name());
    const auto* image = b->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->shape, UiShape::Rounded);
    EXPECT_EQ(image->cornerRadius, start->GetComponent<Image>()->cornerRadius) << "one button shape";
    Text* label = nullptr;
    for (const auto& child : b->object().children())
      if (auto* t = child->GetComponent<Text>()) label = t;
    ASSERT_NE(label, nullptr);
    EXPECT_GE(Contrast(image->color, label->color), 4.5f);
    const Rect r = RectOf(b->object());
    Rect ink{Vec2(1e9f), Vec2(-1e9f)};
    for (float y = r.min.y + 2; y < r.max.y - 2; y += 1)
      for (float x = r.min.x + 2; x < r.max.x - 2; x += 1)
        if (At(png, {x, y}).Distance(label->color) <= 40 && !handRect.Contains({x, y}) && !InCorner(r, {x, y}, image->cornerRadius)) {
          ink.min = glm::min(ink.min, Vec2(x, y));
          ink.max = glm::max(ink.max, Vec2(x, y));
        }
    ASSERT_LT(ink.min.x, ink.max.x) << "no label drawn";
    const float padX = std::min(ink.min.x - r.min.x, r.max.x - ink.max.x);
    const float padY = std::min(ink.min.y - r.min.y, r.max.y - ink.max.y);
    EXPECT_GE(padX, 24) << "the label runs to the button's side";
    EXPECT_GE(padY, 16) << "the label runs to the button's top or bottom";
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

TEST_F(HudShotTest, DuringPlayTheHudLeavesTheWayAheadFreeAndTheHandGoesAfterTheFirstTap) {
  Button* start = world.Service<UiSystem>().FindButtonBoundTo("StartGame");
  ASSERT_NE(start, nullptr);
  Click(RectOf(start->object()).center());
  Frames(30);
  ASSERT_NE(dynamic_cast<Game*>(State()), nullptr);
  Hand* hand = TheHand();
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(hand->Showing()) << "the first sector of the first level teaches the tap";

  // A tap on the game: the player dashes at the nearest enemy and kills it.
  auto* counter = world.FindObjectOfType<SectorEnemiesCountUI>();
  ASSERT_NE(counter, nullptr);
  Click(Screen() * Vec2(0.5f, 0.4f));
  for (int i = 0; i < 120 && counter->_sectorEnemiesCount == 0; ++i) Frames(1);
  ASSERT_EQ(counter->_sectorEnemiesCount, 1) << "the tap did not kill";
  EXPECT_FALSE(hand->Showing()) << "the hand stays after the tap";

  // The combo pops as a badge beside the player, not over the way ahead.
  Frames(2);
  auto* combo = world.FindObjectOfType<ComboUI>();
  ASSERT_NE(combo, nullptr);
  Text& count = *combo->_comboText;
  ASSERT_TRUE(count.object().activeInHierarchy());
  const Rect badge = RectOf(count.object());
  const Rect body = PlayerOnScreen();
  EXPECT_GT(badge.min.x, body.center().x) << "the badge stands over the player's way";
  EXPECT_LT(badge.min.x - body.max.x, 200) << "the badge is not near the player";
  EXPECT_GT(badge.max.y, body.min.y);
  EXPECT_LT(badge.min.y, body.max.y) << "the badge is not beside the player";
  // It goes with the player: at the height of the player's chest wherever the player is.
  const Vec3 chest = Camera::Main(world)->WorldToScreenPoint(PlayerProvider::playerTransform->position() + Vec3(0, 1.1f, 0));
  EXPECT_NEAR(badge.center().y, chest.y, 120) << "the badge does not follow the player";

  // Once the combo has gone, the HUD of play: nothing of it between the middle 60 % of the
  // room between the top bar and the bottom of the screen (no controls at the bottom in
  // dash play).
  for (int i = 0; i < 600 && count.object().activeInHierarchy(); ++i) Frames(1);
  ASSERT_FALSE(count.object().activeInHierarchy());
  Frames(10);
  SceneObject* bar = ActiveNamed("TopBar");
  ASSERT_NE(bar, nullptr);
  const Rect barRect = RectOf(*bar);
  const float low = barRect.min.y * 0.2f, high = barRect.min.y * 0.8f;
  for (const Drawn& d : DrawnUi()) {
    SCOPED_TRACE(d.name);
    EXPECT_TRUE(d.rect.max.y <= low || d.rect.min.y >= high) << "drawn at " << d.rect.min.y << ".." << d.rect.max.y << " over the way ahead " << low << ".." << high;
  }
  // The same by pixels: the frame drawn without any canvas differs from it nowhere in the band.
  std::vector<Canvas*> canvases;
  world.FindObjectsOfType(canvases);
  Png with(Shot("play_hud.png"));
  for (Canvas* c : canvases) c->set_enabled(false);
  Png without(Shot("play_hud_no_ui.png"));
  for (Canvas* c : canvases) c->set_enabled(true);
  ASSERT_TRUE(with.ok() && without.ok()) << IMG_GetError();
  int differ = 0;
  for (float y = low; y < high; y += 2)
    for (float x = 0; x < Screen().x; x += 2) {
      const Pixel a = At(with, {x, y}), b = At(without, {x, y});
      differ += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 8;
    }
  EXPECT_EQ(differ, 0) << "UI pixels over the way ahead";
  // The other half: the bar itself shows, the UI is there at all.
  int barDiffer = 0;
  for (float y = barRect.min.y; y < barRect.max.y; y += 4)
    for (float x = barRect.min.x; x < barRect.max.x; x += 4) {
      const Pixel a = At(with, {x, y}), b = At(without, {x, y});
      barDiffer += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 8;
    }
  EXPECT_GT(barDiffer, 100) << "no HUD drawn";

  // The counters say what they count: the enemies as one icon each, the money beside a coin.
  auto* icons = counter->_icons.get();
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->count, counter->_enemiesOnSector);
  EXPECT_EQ(icons->lit, 1);
  auto* money = world.FindObjectOfType<CurrencyListenerUI>();
  ASSERT_NE(money, nullptr);
  const Rect moneyRect = RectOf(money->object());
  bool coinBeside = false;
  std::vector<Image*> images;
  world.FindObjectsOfType(images);
  for (Image* image : images)
    if (image->shape == UiShape::Coin && image->isActiveAndEnabled()) {
      const Rect c = RectOf(image->object());
      coinBeside |= std::abs(c.center().y - moneyRect.center().y) < 20 && c.min.x >= moneyRect.max.x - 10 && c.min.x - moneyRect.max.x < 60;
    }
  EXPECT_TRUE(coinBeside) << "the money has no coin beside it";
}

// Retry and continue are offered as equals: the same size, look and height on the lose panel.
TEST_F(HudShotTest, TheLosePanelOffersRetryAndContinueWithEqualWeight) {
  std::vector<Button*> buttons;
  for (const auto& scene : world.scenes())
    for (const auto& root : scene->roots()) root->GetComponentsInChildren(buttons, /*includeInactive=*/true);
  const Button *retry = nullptr, *resume = nullptr;
  for (const Button* b : buttons) {
    if (b->object().name() == "RetryButton") retry = b;
    if (b->object().name() == "ContinueButton") resume = b;
  }
  ASSERT_TRUE(retry && resume);
  const auto* a = retry->GetComponent<RectTransform>();
  const auto* b = resume->GetComponent<RectTransform>();
  EXPECT_EQ(a->sizeDelta, b->sizeDelta);
  EXPECT_EQ(a->anchorMin.y, b->anchorMin.y) << "one above the other";
  EXPECT_EQ(retry->GetComponent<Image>()->color, resume->GetComponent<Image>()->color);
  auto label = [](const Button* button) {
    const Text* t = nullptr;
    for (const auto& child : button->object().children())
      if (auto* text = child->GetComponent<Text>()) t = text;
    return t;
  };
  ASSERT_TRUE(label(retry) && label(resume));
  EXPECT_EQ(label(retry)->fontSize, label(resume)->fontSize);
  EXPECT_EQ(label(retry)->color, label(resume)->color);
}

// Every button of the game, shown now or not (settings, result panels): the one rounded shape
// and a label that reads on its fill.
TEST_F(HudShotTest, EveryButtonHasTheOneShapeAndALabelOfEnoughContrast) {
  std::vector<Button*> buttons;
  for (const auto& scene : world.scenes())
    for (const auto& root : scene->roots()) root->GetComponentsInChildren(buttons, /*includeInactive=*/true);
  ASSERT_GE(buttons.size(), 6u);
  const Image* first = nullptr;
  for (const Button* b : buttons) {
    SCOPED_TRACE(b->object().name());
    const auto* image = b->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    if (!first) first = image;
    EXPECT_EQ(image->shape, UiShape::Rounded);
    EXPECT_EQ(image->cornerRadius, first->cornerRadius);
    int labels = 0;
    for (const auto& child : b->object().children())
      if (const auto* text = child->GetComponent<Text>()) {
        ++labels;
        EXPECT_GE(Contrast(image->color, text->color), 4.5f) << "\"" << text->text << "\"";
        const auto* rt = child->GetComponent<RectTransform>();
        EXPECT_LT(rt->sizeDelta.x, 0) << "the label's rect is not inset from the button's sides";
      }
    EXPECT_EQ(labels, 1);
  }
}

}  // namespace
}  // namespace rd::app
