/*
 * Keeps the object tree, its owning pointers and the world's activation calls in step. Each object
 * is owned by its parent's child list or, as a root, by its scene, while parent, scene and world
 * are plain back pointers. Whatever can change the activation state first finishes its edits to
 * the tree and only then calls into the world, because handlers run at once and may read or change
 * the same objects.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

namespace rd {

namespace {
uint64_t g_layerEpoch = 1;
}  // namespace

void SceneObject::set_layer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  ++g_layerEpoch;
}

uint64_t SceneObject::layerEpoch() { return g_layerEpoch; }

SceneObject::SceneObject(std::string name) {
  set_name(std::move(name));
  components_.reserve(4);  // the transform and the few a typical object has, in one allocation
  auto t = std::make_unique<Transform>();
  t->object_ = this;
  // Counts as created from the start, so World::CreateComponent never calls OnCreate on it.
  t->created_ = true;
  t->set_name(this->name());
  transform_ = t.get();
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
  // Children go first so that their transforms never see a dead parent.
  children_.clear();
  components_.clear();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_self_ || o->destroying_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  const bool was = activeInHierarchy();
  active_self_ = active;
  FollowActivation(was);
}

// Compares effective states, not flags: SetActive(true) below an inactive parent gives false
// before and after, so no handler runs.
void SceneObject::FollowActivation(bool was) {
  const bool now = activeInHierarchy();
  if (!world_ || was == now) return;
  if (now)
    world_->ActivateTree(*this);
  else
    world_->DeactivateTree(*this);
}

void SceneObject::MarkDestroying() {
  destroying_ = true;
  for (auto& c : components_) c->destroying_ = true;
  for (auto& c : children_) c->MarkDestroying();
}

// Must run before ActivateTree, which skips objects whose world is not its own.
void SceneObject::SetWorldRecursive(World* w, Scene* s) {
  world_ = w;
  scene_ = s;
  for (auto& c : children_) c->SetWorldRecursive(w, s);
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  assert(child && !child->parent_ && "AddChild takes a detached object");
  SceneObject* raw = child.get();
  raw->parent_ = this;
  raw->transform_->Reparent(transform_);
  children_.push_back(std::move(child));
  if (destroying_) raw->MarkDestroying();  // never created; goes with this object
  if (world_) {
    raw->SetWorldRecursive(world_, scene_);
    if (raw->activeInHierarchy()) world_->ActivateTree(*raw);
  }
  return raw;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
  if (newParent == parent_ || destroying_ || (newParent && newParent->destroying_)) return;
  assert(world_ || !newParent || !newParent->world_);
  // Read before Reparent, after which the same local values give a different world pose.
  Vec3 pos = transform_->position();
  Quat rot = transform_->rotation();
  bool was = activeInHierarchy();

  auto* owner = parent_ ? &parent_->children_ : scene_ ? &scene_->roots_ : nullptr;
  if (!owner) {
    assert(false && "SetParent on an object that nobody owns");
    return;
  }
  auto it = std::find_if(owner->begin(), owner->end(), [&](auto& p) { return p.get() == this; });
  assert(it != owner->end());
  // Ownership is taken out of the list first; erasing the entry while it still held the object
  // would delete it in the middle of this call.
  std::unique_ptr<SceneObject> self = std::move(*it);
  owner->erase(it);
  parent_ = newParent;
  transform_->Reparent(newParent ? newParent->transform_ : nullptr);
  if (newParent) {
    newParent->children_.push_back(std::move(self));
    SetWorldRecursive(newParent->world_, newParent->scene_);
  } else {
    Scene* s = scene_ ? scene_ : (world_ ? world_->activeScene() : nullptr);
    assert(s && "object moved to the root with no scene to hold it");
    s->roots_.push_back(std::move(self));
    SetWorldRecursive(world_, s);
    // Destroy only queues the object, so it stays valid for the lines below.
    if (s->unloading_ && world_) world_->Destroy(this);  // goes with its scene
  }
  // Scale is not kept: local scale 1 under a parent of scale 2 has a lossy scale of 2, and 1 once
  // moved to the root.
  if (keepWorld) {
    transform_->SetPosition(pos);
    transform_->SetRotation(rot);
  }
  FollowActivation(was);
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->destroying_ = raw->destroying_ || destroying_;
  if (!raw->type_) raw->type_ = TypeRegistry::Global().Find(std::type_index(typeid(static_cast<const Component&>(*raw))));
  if (raw->name().empty()) raw->set_name(name());
  components_.push_back(std::move(c));
  if (world_ && activeInHierarchy()) {
    world_->CreateComponent(*raw);
    // OnCreate may have deactivated the object or already activated this behaviour, so everything
    // is checked again.
    if (auto* b = raw->As<Behaviour>(); b && b->enabled() && !b->activated_ && activeInHierarchy() &&
                                                 b->alive())
      world_->ActivateBehaviour(*b);
  }
  return raw;
}

// Searches direct children only; with equal names the first in order wins.
SceneObject* SceneObject::FindChild(std::string_view n) const {
  for (const auto& c : children_)
    if (c->name() == n) return c.get();
  return nullptr;
}

}  // namespace rd
