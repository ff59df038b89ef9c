#pragma once
// Scene types of the render module: MeshRenderer, LineRenderer, ParticleEffect.

namespace rd {

class TypeRegistry;
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace rd
