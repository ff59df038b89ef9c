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
  custom_ = std::make_shared<const Mesh>(std::move(m));
  mesh = MeshKind::Custom;
  ++mesh_version_;
}

const Mesh& MeshRenderer::drawnMesh() const {
  if (mesh == MeshKind::Custom) {
    static const Mesh empty;
    return custom_ ? *custom_ : empty;
  }
  return Primitive(mesh);
}

}  // namespace rd
