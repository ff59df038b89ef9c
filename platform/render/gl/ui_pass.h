#pragma once
// The retained UI drawn over the 3D view in one draw: every active canvas (lowest sorting
// order first) and below it, in hierarchy order, the fills of images, raw images, sliders,
// buttons with a look of their own, icon rows and joysticks while held (signed-distance
// rounded rectangles and circles, antialiased, and icons built of them), and text labels from the glyph atlas.
//
// Units: the UI lays out in screen pixels of the Input service's screen, which the front
// end sizes to the window in pixels of the 1080 x 1920 reference; `scale` turns those into
// framebuffer pixels (window size, display density).

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/gl/glyph_atlas.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_look.h"

namespace rd {
class World;
class SceneObject;
class Canvas;
class IconRow;
}  // namespace rd

namespace rd::gl {

class UiPass {
 public:
  bool Init(Counters& c, std::string* error);
  void Release();
  // Returns the number of UI elements drawn.
  size_t Draw(World& world, int framebufferWidth, int framebufferHeight, float scale, Counters& c);
  GlyphAtlas& atlas() { return atlas_; }

 private:
  struct Vertex {
    Vec2 position;  // framebuffer pixels, origin bottom-left
    Vec2 local;     // pixels from the shape's centre
    Vec2 half;      // the shape's half size in pixels
    float radius;   // corner radius in pixels; < 0 samples the glyph atlas instead
    Vec2 uv;
    Color color;
  };
  void Visit(SceneObject& o);
  void Shape(Rect r, UiShape shape, float cornerRadius, Color color);
  // One antialiased rounded rectangle (radius in framebuffer pixels; half the shorter side
  // makes a circle or a capsule).
  void Quad(Rect r, float radius, Color color);
  // The drawn icons of UiShape, composed of quads.
  void Figure(Rect r, UiShape shape, Color color);
  void Icons(Rect r, const IconRow& row);
  void Label(Rect r, std::string_view text, int fontSize, TextAlignment alignment, Color color);
  void Push(Vec2 p, Vec2 centre, Vec2 half, float radius, Vec2 uv, Color color);

  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
  GlyphAtlas atlas_;
  std::vector<Vertex> vertices_;
  std::vector<Canvas*> canvases_;
  Vec2 screen_{1};
  float scale_ = 1;
  size_t drawn_ = 0;
};

}  // namespace rd::gl
