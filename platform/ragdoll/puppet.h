#pragma once
// An active-ragdoll puppet: a rig of muscles, each a scene object with a Rigidbody, its
// colliders and (all but the root muscle) a Joint to its parent muscle.
//
// Alive: the muscles are kinematic and follow their transforms, which the animation poses,
// so they push what they touch. Kill: the muscles become dynamic with gravity and the joints
// hold the rig together; the animation behaviour (if set) is disabled, and for
// settings.killDuration seconds of game time the muscles still hold the pose they died in,
// with a strength fading from 1 to settings.deadMuscleWeight. There is no way back to alive.
//
// The muscles of one puppet never collide with each other while it is alive; that stays so
// after its death unless the kill settings enable internal collisions (joined muscles never
// collide).
//
// OnMuscleCollision is raised once per physics step for every contact of a muscle with a
// collider that is not one of this puppet's muscles: isContinuing is false on the first step
// of a touch and true on every later step of the same touch. A touch with a static collider
// (one without a rigid body: the floor, a wall) is reported on its first step only, so a
// standing puppet's feet cost nothing per step. The muscles' contacts are listened to only
// while OnMuscleCollision has handlers (checked at each physics step); a throwing handler
// is logged and fails alone.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/guarded_event.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace rd {

class Collider;
class SceneObject;
struct Collision;

struct PuppetStateSettings {
  // Seconds of game time over which a killed puppet's muscles let go of their pose.
  float killDuration = 0.5f;
  // How strongly the muscles of a dead puppet still hold the pose they died in, from 0
  // (limp) to 1 (stiff).
  float deadMuscleWeight = 0;
  // Whether the muscles of the dead puppet collide with each other (joined ones never do).
  bool enableInternalCollisions = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("killDuration", &PuppetStateSettings::killDuration);
    f.Field("deadMuscleWeight", &PuppetStateSettings::deadMuscleWeight);
    f.Field("enableInternalCollisions", &PuppetStateSettings::enableInternalCollisions);
  }
};

struct Muscle {
  std::string name;
  Ref<Rigidbody> rigidbody;
  Ref<Joint> joint;  // empty for the root muscle
  int parent = -1;   // the muscle its joint connects to; -1 for the root muscle

  template <class F>
  static void Describe(F& f) {
    f.Field("name", &Muscle::name);
    f.Field("rigidbody", &Muscle::rigidbody);
    f.Field("joint", &Muscle::joint);
    f.Field("parent", &Muscle::parent);
  }
};

struct MuscleCollision {
  int muscleIndex;
  const Collision& collision;  // the other party; valid for the call only
  bool isContinuing;
};

class Puppet final : public Behaviour {
 public:
  enum class State { Alive, Dead };

  // Scene data: disabled when the puppet is killed, so the animation stops writing the
  // muscles' transforms.
  Ref<Behaviour> animation;

  Puppet();
  ~Puppet() override;

  const std::vector<Muscle>& muscles() const { return muscles_; }
  // Appends a muscle; its index is returned. `parent` is an earlier muscle's index or -1.
  int AddMuscle(std::string name, Rigidbody& body, Joint* joint, int parent);

  State state() const { return state_; }
  bool isAlive() const { return state_ == State::Alive; }
  // Killing a dead puppet changes nothing.
  void Kill(const PuppetStateSettings& settings = {});
  // Strength with which the muscles hold their pose: 1 while alive (they are kinematic),
  // fading after a kill.
  float muscleWeight() const;

  GuardedEvent<const MuscleCollision&> OnMuscleCollision;

  template <class F>
  static void Describe(F& f) {
    f.Field("muscles", &Puppet::muscles_);
    f.Field("animation", &Puppet::animation);
  }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnPhysicsStep() override;

 private:
  void Listen(int index);
  // Listens to the muscles' contacts exactly while someone listens to this puppet.
  void SyncListening();
  void IgnoreInternal(bool ignore, int onlyMuscle = -1);
  SceneObject* MuscleObject(int index) const;  // null when its body is gone
  int MuscleOf(const Rigidbody* body) const;
  void HoldPose(float weight);
  void SettleWhenStill();

  std::vector<Muscle> muscles_;
  State state_ = State::Alive;
  PuppetStateSettings settings_;
  double killTime_ = 0;
  float quiet_ = 0;     // seconds of game time a dead, limp puppet has lain still
  std::vector<Vec3> restAnchor_;  // where each muscle lay when the quiet began
  bool resting_ = false;  // put to sleep; contacts wake it
  std::vector<Quat> deathPose_;  // each muscle's rotation relative to its parent at the kill
  std::vector<Connection> connections_;
  bool listening_ = false;
};

}  // namespace rd
