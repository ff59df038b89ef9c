/*
 * Computes the humanoid's poses from formulas of time instead of stored clips. EvaluatePose is the
 * way in: it picks the function for the pose kind and remembers its last result per thread. Each
 * pose starts from a default Pose and sets just the bones it moves, so the others stay at rest.
 * Blend mixes two poses and also shapes the dash.
 */
#include "platform/anim/humanoid_pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rd {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kBreathSeconds = 3.0f;
constexpr float kStrideSeconds = 0.8f;
constexpr float kLungeInSeconds = 0.08f;

Pose Idle(float t) {
  Pose p;
  // One sine drives the whole breath. At t = 0.75, a quarter of the cycle, s is 1: the torso is at
  // scale 1.015 and the pelvis 0.01 up.
  const float s = std::sin(kTwoPi * t / kBreathSeconds);
  p[Bone::Pelvis].offset.y = 0.01f * s;
  p[Bone::Torso].scale = 1.0f + 0.015f * s;
  p[Bone::Head].euler.x = -2.0f * s;
  p[Bone::LeftArm].euler.z = 4.0f + 2.0f * s;
  p[Bone::RightArm].euler.z = -4.0f - 2.0f * s;
  return p;
}

Pose Walk(float t) {
  Pose p;
  const float phase = kTwoPi * t / kStrideSeconds;
  const float swing = std::sin(phase);
  // The absolute value makes two bobs per stride, peaking at 0.2 s and 0.6 s.
  p[Bone::Pelvis].offset.y = 0.03f * std::abs(std::sin(phase));
  p[Bone::Torso].euler.y = 5.0f * swing;
  // At t = 0.2 swing is 1: left leg at 30 degrees, right leg at -30, left arm at -25, right arm at
  // 25. The opposite signs keep each arm in step with the leg across from it.
  p[Bone::LeftLeg].euler.x = 30.0f * swing;
  p[Bone::RightLeg].euler.x = -30.0f * swing;
  p[Bone::LeftArm].euler.x = -25.0f * swing;
  p[Bone::RightArm].euler.x = 25.0f * swing;
  return p;
}

Pose Lunge() {
  Pose p;
  p[Bone::Pelvis].offset = {0, -0.05f, 0.15f};
  p[Bone::Torso].euler.x = 35.0f;
  p[Bone::Head].euler.x = -20.0f;
  p[Bone::LeftArm].euler = {-70.0f, 0, 15.0f};
  p[Bone::RightArm].euler = {-70.0f, 0, -15.0f};
  p[Bone::LeftLeg].euler.x = -35.0f;
  p[Bone::RightLeg].euler.x = 25.0f;
  return p;
}

Pose Crouch() {
  Pose p;
  p[Bone::Pelvis].offset = {0, -0.2f, -0.1f};
  p[Bone::Torso].euler.x = -15.0f;
  p[Bone::Head].euler.x = 10.0f;
  p[Bone::LeftArm].euler = {40.0f, 0, 20.0f};
  p[Bone::RightArm].euler = {40.0f, 0, -20.0f};
  p[Bone::LeftLeg].euler.x = -40.0f;
  p[Bone::RightLeg].euler.x = -40.0f;
  return p;
}

Pose Tap(float t) {
  Pose p;
  // Half a sine wave over the pop: scale 1.25 at 0.1 s, back to 1 at 0.2 s. Outside that span the
  // default scale of 1 stands, where the sine would go on to shrink the rig.
  if (t >= 0 && t < kTapPopSeconds)
    p[Bone::Pelvis].scale = 1.0f + 0.25f * std::sin(kTwoPi * 0.5f * t / kTapPopSeconds);
  return p;
}

// Used for lookups in both directions. A new PoseKind needs an entry here, or its name will not
// resolve and PoseKindName gives "?".
constexpr std::pair<PoseKind, std::string_view> kNames[] = {
    {PoseKind::Rest, "Rest"}, {PoseKind::Idle, "Idle"},       {PoseKind::Walk, "Walk"},
    {PoseKind::Dash, "Dash"}, {PoseKind::Stretch, "Stretch"}, {PoseKind::Tap, "Tap"},
};

}  // namespace

Pose Blend(const Pose& a, const Pose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Pose out;
  for (size_t i = 0; i < out.bones.size(); ++i) {
    out.bones[i].offset = glm::mix(a.bones[i].offset, b.bones[i].offset, t);
    out.bones[i].euler = glm::mix(a.bones[i].euler, b.bones[i].euler, t);
    out.bones[i].scale = a.bones[i].scale + (b.bones[i].scale - a.bones[i].scale) * t;
  }
  return out;
}

std::optional<PoseKind> PoseKindFromName(std::string_view name) {
  for (const auto& [kind, n] : kNames)
    if (n == name) return kind;
  return std::nullopt;
}

std::string_view PoseKindName(PoseKind kind) {
  for (const auto& [k, n] : kNames)
    if (k == kind) return n;
  return "?";
}

namespace {
Pose Evaluated(PoseKind kind, float time) {
  switch (kind) {
    case PoseKind::Rest:
      return Pose{};
    case PoseKind::Idle:
      return Idle(time);
    case PoseKind::Walk:
      return Walk(time);
    case PoseKind::Dash:
      // Relies on Blend's clamp to hold the lunge: 0.04 s gives a half lunge, and from 0.08 s on
      // the full one.
      return Blend(Pose{}, Lunge(), time / kLungeInSeconds);
    case PoseKind::Stretch:
      return Crouch();
    case PoseKind::Tap:
      return Tap(time);
  }
  return Pose{};
}
}  // namespace

Pose EvaluatePose(PoseKind kind, float time) {
  // Rigs that entered their state together ask for the same pose one after another each
  // frame; the last answer is kept (the time by its exact bits).
  struct Kept {
    bool known = false;
    PoseKind kind = PoseKind::Rest;
    float time = 0;
    Pose pose;
  };
  // One entry per thread, so no lock is needed; a different kind or time overwrites it.
  thread_local Kept kept;
  if (!kept.known || kept.kind != kind || std::memcmp(&kept.time, &time, sizeof time) != 0) {
    kept.known = true;
    kept.kind = kind;
    kept.time = time;
    kept.pose = Evaluated(kind, time);
  }
  return kept.pose;
}

}  // namespace rd
