/*
 * Builds a small UI world that shows an error message between a title and a hint. The constructor
 * has Lines break the message up, joins the result with newlines into one text, and hands the
 * finished object tree to the world, which the screen owns.
 */
#include "app/content_error_screen.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rd::app {
namespace {

// Characters a line of the body holds at its font size across the portrait reference width.
constexpr size_t kLineWidth = 34;

constexpr Color kBackground{0.11f, 0.12f, 0.16f, 1};
constexpr Color kTitleColor{1.0f, 0.45f, 0.35f, 1};
constexpr Color kBodyColor{0.96f, 0.96f, 0.94f, 1};
constexpr Color kHintColor{0.68f, 0.70f, 0.76f, 1};

// A full-width band of the screen between heights `bottom` and `top` (0..1), inset at the sides.
std::unique_ptr<SceneObject> Band(const char* name, float bottom, float top) {
  auto o = std::make_unique<SceneObject>(name);
  auto* rt = o->AddComponent<RectTransform>();
  // With a zero sizeDelta the anchors alone set the rectangle, so it scales with its parent.
  rt->anchorMin = {0.07f, bottom};
  rt->anchorMax = {0.93f, top};
  rt->sizeDelta = Vec2(0);
  return o;
}

Text* Label(SceneObject& o, std::string text, int fontSize, TextAlignment alignment, Color color) {
  auto* t = o.AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = color;
  return t;
}

}  // namespace

// Splits at each ": " first, then wraps every part on its own. "a.json: at /x: bad" gives three
// lines, and a colon without a space after it splits nothing. `width` must be at least 1, or the
// wrapping loop could not shorten a part.
std::vector<std::string> ContentErrorScreen::Lines(const std::string& message, size_t width) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t colon = message.find(": ", start);
    parts.push_back(message.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 2;
  }
  std::vector<std::string> lines;
  for (std::string part : parts) {
    while (part.size() > width) {
      // The search includes index `width`, so a word that exactly fills the line stays whole when
      // a space follows it.
      size_t cut = part.find_last_of(" /", width);
      // A slash moves to the next line while a space stays behind and is trimmed: at width 5, "ab
      // cd/ef" becomes "ab cd" and "/ef". With no break, or one only at index 0, the cut falls at
      // `width`, so the loop still advances.
      cut = cut == std::string::npos || cut == 0 ? width : cut + (part[cut] == '/' ? 0 : 1);
      std::string head = part.substr(0, cut);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      lines.push_back(head);
      part.erase(0, cut);
    }
    if (!part.empty()) lines.push_back(part);
  }
  return lines;
}

ContentErrorScreen::ContentErrorScreen(const std::string& message) : world_(std::make_unique<World>()) {
  auto root = std::make_unique<SceneObject>("ContentError");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  root->AddComponent<Image>()->color = kBackground;

  std::string body;
  for (const std::string& line : Lines(message, kLineWidth)) body += (body.empty() ? "" : "\n") + line;
  auto title = Band("Title", 0.80f, 0.90f);
  Label(*title, kTitle, 84, TextAlignment::MiddleLeft, kTitleColor);
  auto text = Band("Message", 0.22f, 0.78f);
  // kLineWidth goes with this font size and the band's width; change them together.
  Label(*text, body, 44, TextAlignment::UpperLeft, kBodyColor);
  auto hint = Band("Hint", 0.08f, 0.16f);
  Label(*hint, kHint, 40, TextAlignment::MiddleLeft, kHintColor);
  root->AddChild(std::move(title));
  root->AddChild(std::move(text));
  root->AddChild(std::move(hint));
  world_->AddRoot(std::move(root));
}

// Defined here because deleting the World needs its full type, which the header only declares.
ContentErrorScreen::~ContentErrorScreen() = default;

}  // namespace rd::app
