/*
 * Holds the colour override and the code-built mesh of a renderer: SetMesh puts a new mesh object
 * in place, UpdateMesh writes into the existing one, and drawnMesh picks between that and the
 * shared primitive.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/log/log.h"

namespace rd {

bool MeshRenderer::SetColorOverride(std::string_view property, Color rgba) {
  if (property != kColorProperty) {
    log::Errorf("[Render] no material property \"{}\" (only \"{}\")", property, kColorProperty);
    return false;
  }
  override_ = rgba;
  has_override_ = true;
  return true;
}

void MeshRenderer::SetMesh(Mesh m) {
  if (m.normals.size() != m.vertices.size()) m.RecalculateNormals();
  custom_ = std::make_shared<Mesh>(std::move(m));
  mesh = MeshKind::Custom;
  ++mesh_version_;
}

void MeshRenderer::UpdateMesh(const Mesh& m) {
  // Normals that don't number one per vertex are not compared, since they would be recomputed
  // rather than stored.
  if (mesh == MeshKind::Custom && custom_ && custom_->vertices == m.vertices && custom_->triangles == m.triangles &&
      custom_->uvs == m.uvs && (custom_->normals == m.normals || m.normals.size() != m.vertices.size()))
    return;
  if (!custom_) custom_ = std::make_shared<Mesh>();
  // Vector assignment reuses the storage it has when the new contents fit.
  *custom_ = m;
  if (custom_->normals.size() != custom_->vertices.size()) custom_->RecalculateNormals();
  mesh = MeshKind::Custom;
  ++mesh_version_;
}

void MeshRenderer::ReserveMesh(size_t vertexCount, size_t indexCount) {
  // Neither `mesh` nor the version changes here, so the drawn result stays the same; a later
  // SetMesh replaces this object and its reserved room.
  if (!custom_) custom_ = std::make_shared<Mesh>();
  custom_->Reserve(vertexCount, indexCount);
}

const Mesh& MeshRenderer::drawnMesh() const {
  if (mesh == MeshKind::Custom) {
    static const Mesh empty;
    return custom_ ? *custom_ : empty;
  }
  return Primitive(mesh);
}

}  // namespace rd
