#pragma once
// Draws a mesh at its object's transform in one colour: a unit primitive named by `mesh`
// (sized by the transform's scale) or a mesh built in code (SetMesh).
//
// The colour override is the per-object material property of the game: a dead
// character's renderers are set to grey through the "_Color" property and keep it until
// ClearColorOverride. The override wins over `color` while set; color() says what is drawn.

#include <memory>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace rd {

class MeshRenderer final : public Behaviour {
 public:
  static constexpr std::string_view kColorProperty = "_Color";

  MeshKind mesh = MeshKind::Box;
  Color color = Color::White();
  bool castShadows = true;
  bool unlit = false;
  // A pattern tiled in world space over the colour (floors and walls that do not read as
  // flat); `patternScale` is the side of one tile in metres.
  MeshPattern pattern = MeshPattern::None;
  float patternScale = 1;

  // Only "_Color" is a property of the game's material; any other name is a programming
  // mistake, logged and ignored (returns false).
  bool SetColorOverride(std::string_view property, Color rgba);
  void ClearColorOverride() { has_override_ = false; }
  bool hasColorOverride() const { return has_override_; }
  Color drawnColor() const { return has_override_ ? override_ : color; }

  // Replaces the drawn mesh by one built in code (and sets `mesh` to Custom). Normals are
  // recomputed when the mesh has none for its vertices. The renderer owns its copy; change
  // it through SetMesh or UpdateMesh (the drawing side notices by meshVersion()).
  void SetMesh(Mesh m);
  // As SetMesh, for a mesh rebuilt every frame (a sweeping vision cone): copied into the
  // renderer's own mesh, whose storage is kept, so once it has held the largest mesh no
  // call allocates. A mesh equal to the one drawn changes nothing (not even the version),
  // so the drawing side uploads nothing for a cone that stands still.
  void UpdateMesh(const Mesh& m);
  // Room in the renderer's own mesh for the largest one UpdateMesh will be given, so that
  // not even its first growth allocates in play.
  void ReserveMesh(size_t vertexCount, size_t indexCount);
  // The mesh drawn: the primitive of `mesh`, or the one set in code (empty if none).
  const Mesh& drawnMesh() const;
  // Bumped by every SetMesh and by every UpdateMesh that changes the mesh.
  uint64_t meshVersion() const { return mesh_version_; }

  template <class F>
  static void Describe(F& f) {
    f.Field("mesh", &MeshRenderer::mesh);
    f.Field("color", &MeshRenderer::color);
    f.Field("castShadows", &MeshRenderer::castShadows);
    f.Field("unlit", &MeshRenderer::unlit);
    f.Field("pattern", &MeshRenderer::pattern);
    f.Field(Within("patternScale", 0.01f, 1000), &MeshRenderer::patternScale);
  }

 private:
  Color override_;
  bool has_override_ = false;
  // Shared so an instantiated copy (which copies only the described fields) does not need
  // it; a copy that keeps `mesh: custom` draws nothing until its own SetMesh.
  std::shared_ptr<Mesh> custom_;
  uint64_t mesh_version_ = 0;
};

}  // namespace rd
