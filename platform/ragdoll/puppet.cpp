#include "platform/ragdoll/puppet.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace rd {

namespace {
// Share of the remaining pose error a fully weighted muscle removes per physics step; lower
// is softer and steadier.
constexpr float kPoseGain = 0.3f;

// A limb is soft and jointed, not a hard cylinder: lying on the floor, a bare capsule or ball
// would roll back and forth between its joint limits for seconds, too slowly to stop Bullet's
// damping from letting it, too far to count as lying still. A little rolling resistance stops
// it where it lands; a limb in the air feels none.
constexpr float kLimbRollingFriction = 0.02f;

// What every muscle is given, alive or dead.
void MakeMuscle(Rigidbody& body) {
  body.continuingStaticContacts = false;
  const SceneObject& o = body.object();
  if (o.GetComponent<CapsuleCollider>() || o.GetComponent<SphereCollider>()) body.set_rollingFriction(kLimbRollingFriction);
}
}  // namespace

Puppet::Puppet() : OnMuscleCollision(*this, "OnMuscleCollision") {}
Puppet::~Puppet() = default;

int Puppet::AddMuscle(std::string name, Rigidbody& body, Joint* joint, int parent) {
  assert(parent >= -1 && parent < static_cast<int>(muscles_.size()) && "a muscle's parent comes before it");
  Muscle m;
  m.name = std::move(name);
  m.rigidbody = &body;
  m.joint = joint;
  m.parent = parent;
  // Room for a whole rig at the first muscle: rigs are built a muscle at a time.
  if (muscles_.size() == muscles_.capacity()) muscles_.reserve(std::max<size_t>(16, 2 * muscles_.size()));
  muscles_.push_back(std::move(m));
  const int index = static_cast<int>(muscles_.size()) - 1;
  if (isAlive()) body.set_isKinematic(true);
  MakeMuscle(body);
  if (isActiveAndEnabled()) {
    if (listening_) Listen(index);
    if (isAlive() || !settings_.enableInternalCollisions) IgnoreInternal(true, index);
  }
  return index;
}

void Puppet::OnActivate() {
  for (const Muscle& m : muscles_) {
    Rigidbody* rb = m.rigidbody.get();
    if (!rb) continue;
    if (isAlive()) rb->set_isKinematic(true);
    MakeMuscle(*rb);
  }
  listening_ = false;
  SyncListening();
  if (isAlive() || !settings_.enableInternalCollisions) IgnoreInternal(true);
}

void Puppet::OnDeactivate() {
  connections_.clear();
  listening_ = false;
}

void Puppet::SyncListening() {
  const bool wanted = OnMuscleCollision.HasSubscribers();
  if (wanted == listening_) return;
  connections_.clear();
  listening_ = wanted;
  if (!wanted) return;
  connections_.reserve(muscles_.size());
  for (int i = 0; i < static_cast<int>(muscles_.size()); ++i) Listen(i);
}

void Puppet::Listen(int index) {
  Rigidbody* rb = muscles_[static_cast<size_t>(index)].rigidbody.get();
  if (!rb) return;
  connections_.push_back(rb->OnContactStep.Subscribe([this, index](const Collision& c, bool continuing) {
    if (MuscleOf(c.rigidbody) >= 0) return;  // the puppet touching itself
    OnMuscleCollision.Raise(MuscleCollision{index, c, continuing});
  }));
}

int Puppet::MuscleOf(const Rigidbody* body) const {
  if (!body) return -1;
  for (size_t i = 0; i < muscles_.size(); ++i)
    if (muscles_[i].rigidbody.get() == body) return static_cast<int>(i);
  return -1;
}

SceneObject* Puppet::MuscleObject(int index) const {
  Rigidbody* rb = muscles_[static_cast<size_t>(index)].rigidbody.get();
  return rb ? &rb->object() : nullptr;
}

void Puppet::IgnoreInternal(bool ignore, int onlyMuscle) {
  PhysicsWorld& physics = world().Service<PhysicsWorld>();
  // Each pair of the muscles' colliders, read straight off their objects: a rig arrives one
  // muscle at a time, and this runs for each.
  auto between = [&](const SceneObject& x, const SceneObject& y) {
    for (const auto& cx : x.components())
      if (const Collider* a = cx->As<Collider>())
        for (const auto& cy : y.components())
          if (const Collider* b = cy->As<Collider>()) physics.IgnoreCollision(*a, *b, ignore);
  };
  const int n = static_cast<int>(muscles_.size());
  // Every pair once; with `onlyMuscle`, the pairs it is part of (a muscle being added).
  for (int i = onlyMuscle >= 0 ? onlyMuscle : 0; i < (onlyMuscle >= 0 ? onlyMuscle + 1 : n); ++i) {
    const SceneObject* x = MuscleObject(i);
    if (!x) continue;
    for (int j = onlyMuscle >= 0 ? 0 : i + 1; j < n; ++j)
      if (const SceneObject* y = j == i ? nullptr : MuscleObject(j)) between(*x, *y);
  }
}

void Puppet::Kill(const PuppetStateSettings& settings) {
  if (!isAlive()) return;
  state_ = State::Dead;
  settings_ = settings;
  killTime_ = world().clock().Time();
  deathPose_.assign(muscles_.size(), kIdentity);
  for (size_t i = 0; i < muscles_.size(); ++i) {
    const Muscle& m = muscles_[i];
    Rigidbody* rb = m.rigidbody.get();
    if (!rb) continue;
    if (m.parent >= 0)
      if (Rigidbody* p = muscles_[static_cast<size_t>(m.parent)].rigidbody.get())
        deathPose_[i] = glm::normalize(glm::inverse(p->transform().rotation()) * rb->transform().rotation());
  }
  if (Behaviour* a = animation.get()) a->set_enabled(false);
  if (settings.enableInternalCollisions && isActiveAndEnabled()) IgnoreInternal(false);
  // Gravity first: the kinematic switch defers the rebuild, so the bodies are rebuilt once.
  for (const Muscle& m : muscles_)
    if (Rigidbody* rb = m.rigidbody.get()) rb->set_useGravity(true);
  for (const Muscle& m : muscles_)
    if (Rigidbody* rb = m.rigidbody.get()) rb->set_isKinematic(false);
}

float Puppet::muscleWeight() const {
  if (isAlive()) return 1;
  const float dead = std::clamp(settings_.deadMuscleWeight, 0.f, 1.f);
  if (settings_.killDuration <= 0) return dead;
  const float t = std::clamp(static_cast<float>(world().clock().Time() - killTime_) / settings_.killDuration, 0.f, 1.f);
  return 1 + (dead - 1) * t;
}

void Puppet::OnPhysicsStep() {
  SyncListening();
  if (isAlive()) return;
  const float w = muscleWeight();
  if (w > 0) {
    HoldPose(w);
    return;
  }
  SettleWhenStill();
}

// A limp rig at rest keeps a faint tremble at its joint limits that stays above the
// physics engine's own sleep thresholds, so it would cost a full simulation step forever.
// The tremble comes in bursts fast enough to defeat any speed threshold, but it goes nowhere:
// once every muscle has stayed within kRestDrift of where it lay for kRestTime, the whole rig
// is put to sleep; a contact with a moving body wakes it like any sleeping body.
void Puppet::SettleWhenStill() {
  constexpr float kRestDrift = 0.02f;  // m
  constexpr float kRestTime = 0.5f;    // s of game time
  bool asleep = true;
  for (const Muscle& m : muscles_) {
    Rigidbody* rb = m.rigidbody.get();
    if (rb && !rb->isKinematic()) asleep = asleep && rb->IsSleeping();
  }
  if (resting_) {
    if (asleep) return;
    resting_ = false;
    quiet_ = 0;
  }
  bool still = quiet_ > 0 && restAnchor_.size() == muscles_.size();
  for (size_t i = 0; still && i < muscles_.size(); ++i) {
    Rigidbody* rb = muscles_[i].rigidbody.get();
    if (rb && !rb->isKinematic()) still = glm::distance(rb->worldCenterOfMass(), restAnchor_[i]) < kRestDrift;
  }
  if (!still) {
    restAnchor_.resize(muscles_.size());
    for (size_t i = 0; i < muscles_.size(); ++i)
      if (Rigidbody* rb = muscles_[i].rigidbody.get()) restAnchor_[i] = rb->worldCenterOfMass();
    quiet_ = 0;
  }
  quiet_ += world().clock().physicsStep;
  if (quiet_ < kRestTime) return;
  for (const Muscle& m : muscles_)
    if (Rigidbody* rb = m.rigidbody.get(); rb && !rb->isKinematic()) rb->Sleep();
  resting_ = true;
}

// Turns each muscle towards the rotation relative to its parent that it had when the puppet
// died: the relative spin is steered to remove kPoseGain of the error per step, weighted by
// `weight`. Velocity steering keeps this stable at any weight; the joints keep the rig whole.
void Puppet::HoldPose(float weight) {
  const float dt = world().clock().physicsStep;
  if (dt <= 0) return;
  for (size_t i = 0; i < muscles_.size(); ++i) {
    const Muscle& m = muscles_[i];
    if (m.parent < 0) continue;
    Rigidbody* child = m.rigidbody.get();
    Rigidbody* parent = muscles_[static_cast<size_t>(m.parent)].rigidbody.get();
    if (!child || !parent || child->isKinematic()) continue;
    const Quat qp = parent->rotation();
    const Quat qc = child->rotation();
    Quat error = glm::normalize(qp * deathPose_[i] * glm::inverse(qc));
    if (error.w < 0) error = -error;
    const float angle = 2 * std::acos(std::clamp(error.w, -1.f, 1.f));
    Vec3 axis(error.x, error.y, error.z);
    const float s = glm::length(axis);
    const Vec3 correction = s > 1e-6f ? axis / s * (angle * kPoseGain / dt) : Vec3(0);
    const Vec3 relative = child->angularVelocity() - parent->angularVelocity();
    child->set_angularVelocity(child->angularVelocity() + weight * (correction - relative));
  }
}

}  // namespace rd
