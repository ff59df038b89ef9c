#pragma once
// The 3D part of a frame: sky gradient, a shadow map from one directional light, lit mesh
// renderers (flat shaded, hemisphere ambient, distance fog, an optional world-space
// pattern) batched by primitive and material flags into instanced draws, and code-built
// meshes, each drawn double-sided. A renderer outside the view is not drawn, and one
// outside the light's box casts no shadow; all instances of a frame go up in one buffer,
// and nothing per object is a uniform.
//
// A box large on screen (a floor, a wall) reads the shadow map only inside the screen
// rectangles where a caster's shadow can fall on one of its sunlit faces; elsewhere it is
// drawn by a program that takes the sun as unshadowed, which is what the map would say.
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
  // Draws into `targetFramebuffer`, cleared by the caller (colour and depth): shadow map,
  // opaque meshes, the sky where no mesh is, then transparent meshes. Returns the number of
  // mesh renderers drawn (inside the view).
  size_t Draw(World& world, const View& view, const Look& look, Counters& c, GLuint targetFramebuffer);
  // Renderers drawn into the shadow map in the last Draw.
  size_t shadowCasters() const { return shadowCasters_; }

 private:
  struct Instance {
    float model[16];
    float color[4];
    float pattern[4];  // kind, tile side in metres, 0, 0
  };
  struct PrimitiveBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint nbo = 0;  // the box's face normals, for the large boxes' programs
    GLsizei indexCount = 0;
    float radius = 0;  // of the unit mesh around its origin
    Vec3 lo{0}, hi{0};  // its box in local space
  };
  struct CustomEntry {
    Ref<MeshRenderer> renderer;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboCapacity = 0, iboCapacity = 0;
    GLsizei indexCount = 0;
    float radius = 0;
    Vec3 lo{0}, hi{0};
    bool used = false;
  };
  // Colour batches: shading (lit with each pattern, or unlit) × transparent per primitive;
  // then one shadow batch per primitive.
  static constexpr int kPatterns = 3;
  static constexpr int kUnlit = kPatterns;  // the shading after the lit ones
  static constexpr int kShadings = kPatterns + 1;
  static constexpr int kVariants = 2 * kShadings;
  // Each primitive, then its coarse form (cast where it covers few shadow texels).
  static constexpr int kMeshes = 2 * kPrimitiveCount;
  static constexpr int kColourBatches = kMeshes * kVariants;
  static int Key(int kind, int shading, bool transparent) { return kind * kVariants + shading * 2 + (transparent ? 1 : 0); }
  static int ShadingOf(const MeshRenderer& r);
  GLuint Program(int shading) const { return shading == kUnlit ? unlit_ : lit_[static_cast<size_t>(shading)]; }
  static int ShadowKey(int kind) { return kColourBatches + kind; }

  void Collect(World& world, Counters& c);
  void UploadInstances();
  // One instanced draw of the batch at `key`, of primitive `kind`; nothing for an empty one.
  void DrawBatch(size_t key, int kind, Counters& c);
  void DrawBatches(int shading, bool transparent, Counters& c);
  void DrawShadowBatches(Counters& c);
  void DrawCustom(bool shadowPass, int shading, bool transparent, Counters& c);
  void DrawSky(const View& view, const Look& look, Counters& c);
  // The screen rectangles of each large box where shadows can fall (see the top).
  void FindShadowedRects(const View& view, Vec3 sun);
  // Puts into the shadow map the large boxes that may darken a point in view.
  void KeepShadowingLargeBoxes(Vec3 sun);
  void AddCaster(const glm::mat4& m, Vec3 lo, Vec3 hi);
  void DrawLargeBoxes(int shading, const View& view, const Look& look, Vec3 sun, Counters& c);
  void DrawOneBox(size_t byteOffset, Counters& c);
  void SetColourUniforms(GLuint program, const View& view, const Look& look, Vec3 sun);
  CustomEntry& CustomFor(MeshRenderer& r, Counters& c);
  static void SetInstanceAttributes(size_t byteOffset);

  std::array<GLuint, kPatterns> lit_{};  // one per pattern
  // A large box's: with its face normals, and with them but without the shadow map.
  std::array<GLuint, kPatterns> largeLit_{}, sunlit_{};
  GLuint unlit_ = 0, depth_ = 0, sky_ = 0;
  GLuint skyVao_ = 0;
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  std::array<PrimitiveBuffers, kMeshes> primitives_{};
  std::array<std::vector<Instance>, kColourBatches + kMeshes> batches_;
  std::array<size_t, kColourBatches + kMeshes> batchOffset_{};
  std::vector<Instance> packed_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<uint32_t> safeIndices_;  // a code-built mesh's triangles without those out of range
  struct CustomDraw {
    CustomEntry* entry;
    Instance instance;
    int shading;
    bool transparent, casts, inView;
  };
  std::vector<CustomDraw> customDraws_;
  std::vector<std::unique_ptr<CustomEntry>> custom_;
  struct ScreenRect {
    int x0, y0, x1, y1;  // framebuffer pixels, x1 and y1 past the last
  };
  struct LargeBox {
    Instance instance;
    int shading;
    float depth;  // along the view, for drawing near to far
    bool casts = false;  // and is inside the light's box
    size_t firstRect = 0, rectCount = 0;
    size_t offset = 0;  // of its instance in the instance buffer
  };
  std::vector<LargeBox> largeBoxes_;
  size_t shadowCasters_ = 0;
  std::vector<ScreenRect> shadowedRects_;
  std::vector<std::array<Vec3, 8>> casters_;  // world corners of each caster's local box
  struct FaceRect {
    float s0, t0, s1, t1;  // on a box face, in its local units (-0.5..0.5)
  };
  std::vector<FaceRect> faceRects_;
  std::vector<glm::vec4> clipped_;
  glm::mat4 lightViewProj_{1};
  float shadowTexel_ = 1;  // metres
  // Where the eye is and looks, and the pixels a metre covers one metre ahead of it.
  Vec3 eye_{0}, forward_{0, 0, 1};
  float pixelsPerMetre_ = 1;
  // Culling planes (xyz normal pointing inside, w offset) of the view and of the light's box.
  std::array<glm::vec4, 6> viewPlanes_{}, lightPlanes_{};
};

}  // namespace rd::gl
