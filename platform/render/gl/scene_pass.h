#pragma once
// The 3D part of a frame: sky gradient, a shadow map from one directional light, lit mesh
// renderers (flat shaded, hemisphere ambient, distance fog) batched by primitive and
// material flags into instanced draws, and code-built meshes, each drawn double-sided.
//
// Ownership: GL objects are made in Init and when a code-built mesh first appears (or
// outgrows its buffers); per-frame work only reuses them and the reserved instance lists.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/gl/gl_util.h"
#include "platform/render/gl/look.h"
#include "platform/render/mesh.h"

namespace rd {
class World;
class MeshRenderer;
}  // namespace rd

namespace rd::gl {

struct View {
  glm::mat4 view{1}, proj{1}, viewProj{1};
  Vec3 eye{0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
  int width = 1, height = 1;  // framebuffer pixels
};

class ScenePass {
 public:
  bool Init(Counters& c, std::string* error);
  void Release();
  // Draws into the bound framebuffer (cleared by the caller's sky). Returns the number of
  // mesh renderers drawn.
  size_t Draw(World& world, const View& view, const Look& look, Counters& c, GLuint targetFramebuffer);
  void DrawSky(const View& view, const Look& look, Counters& c);

 private:
  struct Instance {
    float model[16];
    float color[4];
  };
  struct PrimitiveBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct CustomEntry {
    Ref<MeshRenderer> renderer;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboCapacity = 0, iboCapacity = 0;
    GLsizei indexCount = 0;
    bool used = false;
  };
  // unlit × transparent × castShadows per primitive
  static constexpr int kVariants = 8;
  static int Key(int kind, bool unlit, bool transparent, bool casts) {
    return kind * kVariants + (unlit ? 4 : 0) + (transparent ? 2 : 0) + (casts ? 1 : 0);
  }

  void Collect(World& world);
  void UploadInstances();
  void DrawBatches(bool shadowPass, bool transparent, Counters& c);
  void DrawCustom(bool shadowPass, bool transparent, Counters& c);
  CustomEntry& CustomFor(MeshRenderer& r, Counters& c);
  static void SetInstanceAttributes(size_t byteOffset);

  GLuint lit_ = 0, depth_ = 0, sky_ = 0;
  GLuint skyVao_ = 0;
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  std::array<PrimitiveBuffers, kPrimitiveCount> primitives_{};
  std::array<std::vector<Instance>, kPrimitiveCount * kVariants> batches_;
  std::array<size_t, kPrimitiveCount * kVariants> batchOffset_{};
  std::vector<Instance> packed_;
  std::vector<MeshRenderer*> renderers_;
  struct CustomDraw {
    CustomEntry* entry;
    Instance instance;
    bool transparent, casts, unlit;
  };
  std::vector<CustomDraw> customDraws_;
  std::vector<std::unique_ptr<CustomEntry>> custom_;
  glm::mat4 lightViewProj_{1};
};

}  // namespace rd::gl
