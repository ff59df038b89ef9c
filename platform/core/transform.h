#pragma once
// Position, rotation and scale of a scene object, local to its parent.
//
// World values are cached. The local fields are plain data, so a write is noticed at the next
// read of a world value or of version(): the cache then compares the local values, the parent
// and the parent's version with what it was built from, and rebuilds (walking up the chain,
// never down). A read of an unchanged transform costs one comparison per level of the chain.

#include <glm/mat4x4.hpp>

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class Transform final : public Component {
 public:
  Vec3 localPosition{0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1};

  Transform* parent() const { return up_; }

  // Changes whenever the world placement may have changed: a write to this transform's local
  // values, to a parent's, or a new parent. Only equality means anything: two reads give the
  // same number exactly when nothing above changed in between. Never 0, unique across
  // transforms.
  uint64_t version() const;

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

  // While a pass is open, each transform checks its chain at most once: for a system that
  // reads many transforms and writes none (the physics sync reads every static collider's).
  // Writing a transform while a pass is open is a programming error: the write may go unseen
  // until the pass ends. Passes do not nest.
  class ReadPass {
   public:
    ReadPass();
    ~ReadPass();
    ReadPass(const ReadPass&) = delete;
    ReadPass& operator=(const ReadPass&) = delete;
  };

  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }
  Vec3 localEulerAngles() const { return ToEuler(localRotation); }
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
  // The parent object's transform, kept by SceneObject as the parent changes: the world
  // values are checked through it on every read, one load per level.
  Transform* up_ = nullptr;
  // What the world values were derived from, and the values.
  struct Cache {
    uint64_t version = 0;  // 0: never built
    uint64_t pass = 0;     // the read pass that last checked it
    const Transform* parent = nullptr;
    uint64_t parentVersion = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    glm::mat4 world{1};
    Quat worldRotation{1, 0, 0, 0};
    Vec3 lossyScale{1};
    glm::mat4 inverse{1};
    bool inverseBuilt = false;
  };
  const Cache& Fresh() const;
  mutable Cache cache_;
};

}  // namespace rd
