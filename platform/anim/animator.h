#pragma once
// An animation controller: parameters addressed by hashed names drive a small state graph
// (animator_graph.h) whose states are procedural poses of a primitive humanoid rig
// (humanoid_pose.h).
//
// Timing: the controller evaluates in OnLateFrame, so parameters set anywhere earlier in the
// frame (physics-step tweens, OnFrame, routines, frame tweens) show in this frame's pose, and
// behaviours activated before it that also use OnLateFrame see last frame's pose. State time
// runs on the scaled frame step, or on the real step with `unscaledTime` (menus, the hand).
//
// Parameters: one value per hash, 0 until set. Triggers and bools share the
// representation, so GetBool of a trigger tells whether it is still pending. A trigger stays
// set until a transition that waits on it is taken (or ResetTrigger). Reading a parameter never
// set gives false / 0. Parameters can be set while the controller is disabled; they act once it
// runs again.
//
// Rig: `bones` lists the rig's part transforms in the order of `Bone`. Each bone is posed from
// its rest pose, which is its local transform the first time the controller poses it (or after
// Rebind). While disabled the controller writes nothing, so a ragdoll can take the rig over.
// With no bones at all the controller drives its own object instead: the pelvis channel of the
// pose is added on top of whatever else moves that transform (used for UI objects such as the
// tap hand).

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/animator_graph.h"
#include "platform/anim/humanoid_pose.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace rd {

namespace anim_detail {
struct CompiledGraph;
}

class Animator : public Behaviour {
 public:
  Animator();
  ~Animator() override;

  // FNV-1a over the name's bytes, as a signed 32-bit value; the same in every build.
  static constexpr int StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<std::uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }

  // Scene data. `graph` is read when the controller is created; SetGraph replaces it later.
  AnimatorGraph graph = AnimatorGraph::Humanoid();
  std::vector<Ref<Transform>> bones;
  bool unscaledTime = false;

  void SetTrigger(int id);
  void ResetTrigger(int id);
  void SetBool(int id, bool value);
  bool GetBool(int id) const;
  void SetFloat(int id, float value);
  float GetFloat(int id) const;

  // Restarts in the new graph's entry state; the parameters are kept.
  void SetGraph(AnimatorGraph g);
  // The next evaluation takes the bones' current local transforms as their rest pose.
  void Rebind();

  // Empty when the graph has no states.
  std::string_view currentState() const;
  bool IsInState(std::string_view name) const { return currentState() == name; }
  float stateTime() const { return state_time_; }
  // The pose applied by the last evaluation.
  const Pose& pose() const { return pose_; }

  void OnCreate() override;
  void OnLateFrame() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("graph", &Animator::graph);
    f.Field("bones", &Animator::bones);
    f.Field("unscaledTime", &Animator::unscaledTime);
  }

 private:
  struct Param {
    int hash;
    float value;
  };
  struct Rest {
    Ref<Transform> bone;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    // The turn last applied and the rotation it gave: most channels hold still from one frame
    // to the next (a breath moves five of them), and the trigonometry is the cost.
    bool turnKnown = false;
    Vec3 euler{0};
    Quat turned{1, 0, 0, 0};
    // Where the bone's life flag and local values are, to be fetched ahead (never read).
    const void* alive = nullptr;
    const void* local = nullptr;
  };

  void EnsureCompiled();
  void Evaluate(float dt);
  bool TryTransition();
  Pose StatePose() const;
  void Apply(const Pose& p);
  float Value(int id) const;
  void Write(int id, float value);
  int SlotIndex(int id);  // made on first use

  std::unique_ptr<anim_detail::CompiledGraph> compiled_;
  std::vector<Param> params_;
  int current_ = 0;
  float state_time_ = 0;
  Pose pose_{};
  Pose fade_from_{};
  float fade_time_ = 0;
  float fade_length_ = 0;
  // False while no parameter was written since the transitions were last found not to hold;
  // then none can hold before state time reaches next_exit_.
  bool recheck_ = true;
  float next_exit_ = 0;
  std::array<Rest, kBoneCount> rest_{};
  BonePose root_applied_{};
  bool bone_count_reported_ = false;
};

}  // namespace rd
