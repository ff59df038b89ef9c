/*
 * Ties three render types to the names a scene file's "type" key is looked up by, so renaming one
 * breaks content using it.
 */
#include "platform/render/render_types.h"

#include "platform/core/registry.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"

namespace rd {

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<LineRenderer>("LineRenderer");
  registry.Register<ParticleEffect>("ParticleEffect");
}

}  // namespace rd
