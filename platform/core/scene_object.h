#pragma once
// A scene object: name, layer, own active flag, parent, ordered children, a transform and
// components. It is active in the hierarchy when it and all its parents are active.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace rd {

class Scene;

class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;

  Transform& transform() const { return *transform_; }
  int layer() const { return layer_; }
  void set_layer(int layer);
  // Changes whenever any object's layer changes: systems that keep layers (the physics) look
  // at their objects' layers only then.
  static uint64_t layerEpoch();

  // An object whose destruction has begun reads as inactive (see the lifecycle contract).
  bool activeSelf() const { return active_self_ && !destroying_; }
  bool activeInHierarchy() const;
  bool destroying() const { return destroying_; }
  // Runs OnCreate/OnActivate or OnDeactivate below this object at once when the change
  // alters the hierarchy state of an object that belongs to a running world.
  void SetActive(bool active);

  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return children_[i].get(); }
  // Appends a child built outside the world; it is activated if it now is active in the
  // hierarchy of a running world.
  SceneObject* AddChild(std::unique_ptr<SceneObject> child);
  // Moves this object below `parent` (nullptr = scene root). With `keepWorld` the world
  // pose is kept, otherwise the local one. An object being destroyed stays where it is, and
  // nothing moves below one.
  void SetParent(SceneObject* parent, bool keepWorld = true);

  Scene* scene() const { return scene_; }
  World* world() const { return world_; }
  bool inWorld() const { return world_ != nullptr; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = c->template As<T>()) return t;
    return nullptr;
  }
  // This object, then its parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // This object and below it, depth first, parents before children; unless
  // `includeInactive`, only objects active in the hierarchy are searched (nothing at all
  // when this one is not, also because a parent of it is inactive).
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy()) CollectBelow(out, includeInactive);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return includeInactive || activeInHierarchy() ? FindBelow<T>(includeInactive) : nullptr;
  }

  SceneObject* FindChild(std::string_view name) const;

 private:
  friend class World;
  friend class Scene;
  friend class Behaviour;
  void SetWorldRecursive(World* w, Scene* s);
  void MarkDestroying();
  // Activates or deactivates this tree when its activeInHierarchy differs from `was`.
  void FollowActivation(bool was);
  template <class T>
  void CollectBelow(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& c : components_)
      if (auto* t = c->template As<T>()) out.push_back(t);
    for (const auto& ch : children_)
      if (includeInactive || ch->activeSelf()) ch->CollectBelow(out, includeInactive);
  }
  template <class T>
  T* FindBelow(bool includeInactive) const {
    if (T* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (includeInactive || ch->activeSelf())
        if (T* t = ch->FindBelow<T>(includeInactive)) return t;
    return nullptr;
  }

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  World* world_ = nullptr;
  int layer_ = 0;
  bool active_self_ = true;
  bool destroy_pending_ = false;
  bool destroying_ = false;  // its destruction (or a parent's) has begun
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace rd
