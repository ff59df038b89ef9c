#pragma once
// Position, rotation and scale of a scene object, local to its parent.
//
// Change tracking: every write goes through a setter. A write that changes a value marks this
// transform and everything below it as moved, stopping at a transform already marked (below a
// marked one everything is marked). World values are cached and rebuilt on the first read
// after a mark, walking up the chain, never down; a read of an unmarked transform costs one
// flag test. Systems that must learn what moved (the physics sync) link a TransformWatch
// instead of reading every transform they care about.

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class Transform;

// A system's link to one transform. While linked, the watch is put on its queue (once, until
// taken off) whenever the transform's world placement may have changed: a write to it or to
// a transform above it, or a new parent. A watch linked to a transform already marked moved
// is queued at once. The queue belongs to the system; it drains it with Take, which must be
// called for every watch it finds there (skipping null entries, left by watches unlinked
// while queued), then clears it. The queue keeps its capacity, so a steady frame allocates
// nothing. Unlinked by Unlink, by its destruction or by the transform's.
class TransformWatch {
 public:
  TransformWatch() = default;
  ~TransformWatch() { Unlink(); }
  TransformWatch(const TransformWatch&) = delete;
  TransformWatch& operator=(const TransformWatch&) = delete;

  void Link(const Transform& t, std::vector<TransformWatch*>& queue);
  void Unlink();
  const Transform* transform() const { return transform_; }
  // Takes the watch off its queue and brings its transform's world values up to date (so
  // that a later move is queued again).
  const Transform& Take();

 private:
  friend class Transform;
  static constexpr size_t kNotQueued = ~size_t{0};
  void Queue();
  const Transform* transform_ = nullptr;
  TransformWatch* next_ = nullptr;  // the transform's other watches
  std::vector<TransformWatch*>* queue_ = nullptr;
  size_t slot_ = kNotQueued;
};

class Transform final : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  const Vec3& localPosition() const { return position_; }
  const Quat& localRotation() const { return rotation_; }
  const Vec3& localScale() const { return scale_; }
  // A write of the value already held changes nothing, not even the version. Inline: an
  // animated rig writes every channel every frame, and most hold still.
  void SetLocalPosition(const Vec3& p) {
    if (p == position_) return;
    position_ = p;
    if (!moved_) Moved();
  }
  void SetLocalRotation(const Quat& q) {
    if (q == rotation_) return;
    rotation_ = q;
    if (!moved_) Moved();
  }
  void SetLocalScale(const Vec3& s) {
    if (s == scale_) return;
    scale_ = s;
    if (!moved_) Moved();
  }

  Transform* parent() const { return up_; }

  // Changes whenever the world placement may have changed: a write to this transform's local
  // values, to a parent's, or a new parent. Only equality means anything: two reads give the
  // same number exactly when nothing above changed in between. Never 0, unique across
  // transforms.
  uint64_t version() const { return Fresh().version; }

  // The world values with their version, from one walk up the chain: for systems that read
  // several of them for many transforms each step.
  struct WorldState {
    uint64_t version;
    const glm::mat4& matrix;
    Quat rotation;
    Vec3 lossyScale;
  };
  WorldState worldState() const {
    const Cache& c = Fresh();
    return {c.version, c.world, c.worldRotation, c.lossyScale};
  }

  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }
  Vec3 localEulerAngles() const { return ToEuler(rotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(FromEuler(degrees)); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 right() const { return rotation() * kRight; }

  const glm::mat4& localToWorld() const;
  const glm::mat4& worldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;

  // Turns about `axis` given in local axes (self) or world axes.
  void RotateLocal(const Vec3& axis, float degrees);
  void RotateWorld(const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldPoint, const Vec3& up = kUp);

 private:
  friend class SceneObject;
  friend class TransformWatch;
  // A new parent (kept by SceneObject, the only one that sets it).
  void Reparent(Transform* up);
  // Marks this transform and everything below it moved.
  void Moved();

  // What a move passed down reads comes first, in one cache line.
  // The parent object's transform: the world values are built through it, one load a level.
  Transform* up_ = nullptr;
  // The transforms whose parent this is, in no order: a move is passed down without touching
  // the scene objects.
  Transform* firstChild_ = nullptr;
  Transform* nextSibling_ = nullptr;
  Transform* prevSibling_ = nullptr;
  TransformWatch* watches_ = nullptr;
  mutable bool moved_ = true;  // the cache is out of date
  Vec3 position_{0};
  Quat rotation_{1, 0, 0, 0};
  Vec3 scale_{1};
  struct Cache {
    uint64_t version = 0;
    Quat worldRotation{1, 0, 0, 0};
    Vec3 lossyScale{1};
    glm::mat4 world{1};
    bool inverseBuilt = false;
    glm::mat4 inverse{1};
  };
  const Cache& Fresh() const { return moved_ ? Rebuild() : cache_; }
  const Cache& Rebuild() const;
  mutable Cache cache_;
};

}  // namespace rd
