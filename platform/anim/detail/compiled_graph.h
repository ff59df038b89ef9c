#pragma once
// An AnimatorGraph with its names resolved: state indices, parameter hashes, pose kinds.

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_graph.h"
#include "platform/anim/humanoid_pose.h"

namespace rd::anim_detail {

enum class When { Trigger, True, False, Greater, Less };

struct Condition {
  int hash = 0;
  When when = When::Trigger;
  float threshold = 0;
  int slot = -1;  // the parameter's place in its controller, set by the controller
};

struct Transition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<Condition> conditions;
  float exitTime = 0;
  float blend = 0;
  bool hasTrigger = false;
};

struct State {
  std::string name;
  PoseKind pose = PoseKind::Rest;
  PoseKind basePose = PoseKind::Rest;
  float speed = 1;
  bool weighted = false;
  int weightHash = 0;
  int weightSlot = -1;  // as Condition::slot
  // The transitions that may leave this state, in list order (indices into `transitions`).
  std::vector<int> exits;
};

struct CompiledGraph {
  std::vector<State> states;
  std::vector<Transition> transitions;
  int entry = 0;
};

// Faults are appended to `faults` as "states[2].pose: no pose 'Jog'"; the faulty state falls
// back to the rest pose and a faulty transition is left out.
CompiledGraph Compile(const AnimatorGraph& graph, std::vector<std::string>& faults);

}  // namespace rd::anim_detail
