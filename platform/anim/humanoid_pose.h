#pragma once
// Procedural poses of the game's primitive humanoid rig. A pose is a set of offsets from the
// rig's rest pose, one per bone: a translation in the bone's parent space (world units), a
// turn in the bone's own axes (Euler degrees, math.h conventions) and a uniform scale factor.
// Offsets are small (well under 90 degrees), so blending them component-wise is exact enough.

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/math.h"

namespace rd {

// The fixed order of Animator::bones. A rig may leave trailing or middle entries empty.
enum class Bone { Pelvis, Torso, Head, LeftArm, RightArm, LeftLeg, RightLeg, Count };
inline constexpr int kBoneCount = static_cast<int>(Bone::Count);

struct BonePose {
  Vec3 offset{0};
  Vec3 euler{0};
  float scale = 1;
};

struct Pose {
  std::array<BonePose, kBoneCount> bones{};
  BonePose& operator[](Bone b) { return bones[static_cast<size_t>(b)]; }
  const BonePose& operator[](Bone b) const { return bones[static_cast<size_t>(b)]; }
};

// `a` at t = 0, `b` at t = 1; t is clamped.
Pose Blend(const Pose& a, const Pose& b, float t);

enum class PoseKind { Rest, Idle, Walk, Dash, Stretch, Tap };

// The names scene data uses for pose kinds ("Rest", "Idle", ...).
std::optional<PoseKind> PoseKindFromName(std::string_view name);
std::string_view PoseKindName(PoseKind kind);

// The pose `kind` shows `time` seconds after its state was entered.
//   Rest     all offsets zero.
//   Idle     breathing: a 3 s cycle of chest swell and a slight bob.
//   Walk     a 0.8 s stride: legs and opposite arms swing, pelvis bobs twice per stride.
//   Dash     a lunge reached in 0.08 s and then held: body pitched forward, arms thrown back.
//   Stretch  a crouch pulling back, as for a sling shot; constant in time.
//   Tap      a scale pop of the pelvis (the whole rig, or a bone-less root): 1 -> 1.25 -> 1
//            over kTapPopSeconds, then 1.
Pose EvaluatePose(PoseKind kind, float time);

inline constexpr float kTapPopSeconds = 0.2f;

}  // namespace rd
