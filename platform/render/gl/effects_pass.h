#pragma once
// Unlit, alpha-blended strips and sprites drawn after the meshes: line renderers as
// camera-facing ribbons and particles as round camera-facing sprites, all in one draw from
// one vertex list that is rebuilt each frame in reserved memory.

#include <string>
#include <vector>

#include "platform/render/gl/gl_util.h"
#include "platform/render/gl/scene_pass.h"

namespace rd {
class LineRenderer;
class ParticleEffect;
}  // namespace rd

namespace rd::gl {

class EffectsPass {
 public:
  bool Init(Counters& c, std::string* error);
  void Release();
  // Returns the number of line renderers and particles drawn.
  size_t Draw(World& world, const View& view, Counters& c);

 private:
  struct Vertex {
    Vec3 position;
    Vec2 uv;  // -1..1 across a sprite; (0, 0) on a ribbon
    Color color;
  };
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, bool sprite);

  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleEffect*> effects_;
};

}  // namespace rd::gl
