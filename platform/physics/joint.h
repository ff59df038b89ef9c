#pragma once
// A limited joint between the rigid body on this object and `connectedBody` (or a fixed
// point in the world when that is empty). The joint's frame is `anchor` with its twist or
// hinge axis along `axis` and its first swing axis along `swingAxis`, in this object's
// local space; the other body's side of the frame is taken from the two bodies' poses when
// the joint first takes part, so that pose is the joint's rest pose.
//
// The fields are scene data read when the joint takes part (activation); change them while
// the joint is disabled. Between two kinematic bodies a joint does nothing; it holds as
// soon as one of them is dynamic.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/detail/geometry.h"
#include "platform/json/codec.h"

namespace rd {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct JointRec;
struct Impl;
}  // namespace physics_detail

enum class JointType {
  ConeTwist = 0,  // swings inside a cone about `axis`, twists within ±twistLimit
  Hinge = 1,      // turns about `axis` between lowLimit and highLimit
  Fixed = 2,      // holds the relative pose
};

class Joint final : public Behaviour {
 public:
  Ref<Rigidbody> connectedBody;
  JointType type = JointType::ConeTwist;
  Vec3 anchor{0};
  Vec3 axis{1, 0, 0};
  Vec3 swingAxis{0, 1, 0};
  // Degrees. Cone: the swing cone's half-angles in its two directions and the twist either
  // way. Hinge: the turn range about axis.
  float swing1Limit = 30;
  float swing2Limit = 30;
  float twistLimit = 20;
  float lowLimit = -45;
  float highLimit = 45;
  // Whether the two joined bodies still collide with each other.
  bool enableCollision = false;

  ~Joint() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("connectedBody", &Joint::connectedBody);
    f.Field("type", &Joint::type);
    f.Field("anchor", &Joint::anchor);
    f.Field("axis", &Joint::axis);
    f.Field("swingAxis", &Joint::swingAxis);
    f.Field("swing1Limit", &Joint::swing1Limit);
    f.Field("swing2Limit", &Joint::swing2Limit);
    f.Field("twistLimit", &Joint::twistLimit);
    f.Field("lowLimit", &Joint::lowLimit);
    f.Field("highLimit", &Joint::highLimit);
    f.Field("enableCollision", &Joint::enableCollision);
  }

  void OnActivate() override;
  void OnDeactivate() override;

  // The joint frame in each side's object space (own, connected), fixed when the joint
  // first took part; identity poses before that.
  const physics_detail::Pose& ownFrame() const { return ownFrame_; }
  const physics_detail::Pose& connectedFrame() const { return connectedFrame_; }
  bool framesFixed() const { return framesFixed_; }
  // Fixes the frames from the current poses (done when the joint first takes part).
  void FixFrames();

 private:
  friend struct physics_detail::Impl;
  friend class PhysicsWorld;
  physics_detail::Pose ownFrame_;
  physics_detail::Pose connectedFrame_;
  bool framesFixed_ = false;
  physics_detail::JointRec* rec_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace rd

template <>
struct rd::json::EnumNames<rd::JointType> {
  static constexpr std::array<std::pair<rd::JointType, std::string_view>, 3> values{{
      {rd::JointType::ConeTwist, "ConeTwist"},
      {rd::JointType::Hinge, "Hinge"},
      {rd::JointType::Fixed, "Fixed"},
  }};
};
