#include "platform/ragdoll/humanoid_rig.h"

#include <memory>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/puppet.h"

namespace rd {

namespace {

enum class Shape { Box, Sphere, Capsule };

struct PartShape {
  const char* name;
  int parent;         // muscle index, -1 for the pelvis
  Vec3 position;      // joint position in the parent part's space (the root's for the pelvis)
  Shape shape;
  Vec3 size;          // box size; sphere/capsule: x = radius, y = capsule height
  Vec3 center;        // collider centre in the part's space
  float massShare;
  JointType joint;
  Vec3 axis;          // twist or hinge axis
  Vec3 swingAxis;
  float swing;        // cone half-angles, or the hinge's low limit
  float twist;        // cone twist, or the hinge's high limit
};

// Measures for a 1.8 m figure; the build scales them.
constexpr float kShoulderX = 0.22f;
constexpr float kHipX = 0.1f;
const PartShape kParts[kHumanoidMuscleCount] = {
    {"Pelvis", -1, {0, 0.95f, 0}, Shape::Box, {0.32f, 0.2f, 0.18f}, {0, 0, 0}, 0.15f, JointType::ConeTwist, {}, {}, 0, 0},
    {"Torso", 0, {0, 0.1f, 0}, Shape::Box, {0.36f, 0.5f, 0.2f}, {0, 0.25f, 0}, 0.30f, JointType::ConeTwist, {0, 1, 0},
     {0, 0, 1}, 25, 15},
    {"Head", 1, {0, 0.53f, 0}, Shape::Sphere, {0.11f, 0, 0}, {0, 0.11f, 0}, 0.08f, JointType::ConeTwist, {0, 1, 0},
     {0, 0, 1}, 35, 40},
    {"UpperArmL", 1, {-kShoulderX, 0.45f, 0}, Shape::Capsule, {0.05f, 0.3f, 0}, {0, -0.15f, 0}, 0.03f,
     JointType::ConeTwist, {0, -1, 0}, {0, 0, 1}, 80, 30},
    // Elbows and knees turn about the figure's x axis: a negative turn brings the forearm
    // forward, a positive one the shin back.
    {"LowerArmL", 3, {0, -0.3f, 0}, Shape::Capsule, {0.045f, 0.3f, 0}, {0, -0.15f, 0}, 0.02f, JointType::Hinge,
     {1, 0, 0}, {0, -1, 0}, -130, 0},
    {"UpperArmR", 1, {kShoulderX, 0.45f, 0}, Shape::Capsule, {0.05f, 0.3f, 0}, {0, -0.15f, 0}, 0.03f,
     JointType::ConeTwist, {0, -1, 0}, {0, 0, 1}, 80, 30},
    {"LowerArmR", 5, {0, -0.3f, 0}, Shape::Capsule, {0.045f, 0.3f, 0}, {0, -0.15f, 0}, 0.02f, JointType::Hinge,
     {1, 0, 0}, {0, -1, 0}, -130, 0},
    {"UpperLegL", 0, {-kHipX, -0.05f, 0}, Shape::Capsule, {0.07f, 0.45f, 0}, {0, -0.225f, 0}, 0.10f,
     JointType::ConeTwist, {0, -1, 0}, {0, 0, 1}, 60, 20},
    {"LowerLegL", 7, {0, -0.45f, 0}, Shape::Capsule, {0.055f, 0.45f, 0}, {0, -0.225f, 0}, 0.05f, JointType::Hinge,
     {1, 0, 0}, {0, -1, 0}, 0, 130},
    {"UpperLegR", 0, {kHipX, -0.05f, 0}, Shape::Capsule, {0.07f, 0.45f, 0}, {0, -0.225f, 0}, 0.10f,
     JointType::ConeTwist, {0, -1, 0}, {0, 0, 1}, 60, 20},
    {"LowerLegR", 9, {0, -0.45f, 0}, Shape::Capsule, {0.055f, 0.45f, 0}, {0, -0.225f, 0}, 0.05f, JointType::Hinge,
     {1, 0, 0}, {0, -1, 0}, 0, 130},
};

}  // namespace

HumanoidRig BuildHumanoidRig(SceneObject& root, const HumanoidRigSettings& settings) {
  const float k = settings.height / 1.8f;
  float shares = 0;
  for (const PartShape& p : kParts) shares += p.massShare;
  const int layer = settings.layer >= 0 ? settings.layer : root.layer();

  // Built detached and added in one piece: the joints read their fields and take their rest
  // pose when the parts first take part.
  HumanoidRig rig;
  std::unique_ptr<SceneObject> pelvis;
  std::array<Joint*, kHumanoidMuscleCount> joints{};
  for (int i = 0; i < kHumanoidMuscleCount; ++i) {
    const PartShape& p = kParts[i];
    auto owned = std::make_unique<SceneObject>(p.name);
    SceneObject* o = owned.get();
    o->set_layer(layer);
    o->transform().SetLocalPosition(p.position * k);
    if (p.parent < 0)
      pelvis = std::move(owned);
    else
      rig.parts[static_cast<size_t>(p.parent)]->AddChild(std::move(owned));
    rig.parts[static_cast<size_t>(i)] = o;

    auto* body = o->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    body->set_mass(settings.mass * p.massShare / shares);
    body->set_angularDrag(settings.angularDrag);
    rig.bodies[static_cast<size_t>(i)] = body;
    switch (p.shape) {
      case Shape::Box: {
        auto* c = o->AddComponent<BoxCollider>();
        c->set_size(p.size * k);
        c->set_center(p.center * k);
        break;
      }
      case Shape::Sphere: {
        auto* c = o->AddComponent<SphereCollider>();
        c->set_radius(p.size.x * k);
        c->set_center(p.center * k);
        break;
      }
      case Shape::Capsule: {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->set_radius(p.size.x * k);
        c->set_height(p.size.y * k);
        c->set_direction(CapsuleDirection::Y);
        c->set_center(p.center * k);
        break;
      }
    }
    if (p.parent >= 0) {
      auto* j = o->AddComponent<Joint>();
      j->connectedBody = rig.bodies[static_cast<size_t>(p.parent)];
      j->type = p.joint;
      j->axis = p.axis;
      j->swingAxis = p.swingAxis;
      if (p.joint == JointType::Hinge) {
        j->lowLimit = p.swing;
        j->highLimit = p.twist;
      } else {
        j->swing1Limit = j->swing2Limit = p.swing;
        j->twistLimit = p.twist;
      }
      joints[static_cast<size_t>(i)] = j;
    }
  }
  root.AddChild(std::move(pelvis));

  auto* puppet = root.AddComponent<Puppet>();
  for (int i = 0; i < kHumanoidMuscleCount; ++i)
    puppet->AddMuscle(kParts[i].name, *rig.bodies[static_cast<size_t>(i)], joints[static_cast<size_t>(i)],
                      kParts[i].parent);
  rig.puppet = puppet;
  return rig;
}

}  // namespace rd
