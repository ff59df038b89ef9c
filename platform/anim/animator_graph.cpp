/*
 * Builds the built-in humanoid state graph as plain data: five states and the transitions between
 * them, all referring to one another by name.
 */
#include "platform/anim/animator_graph.h"

#include "platform/anim/humanoid_pose.h"

namespace rd {

AnimatorGraph AnimatorGraph::Humanoid() {
  AnimatorGraph g;
  g.entry = "Idle";
  g.states = {
      {.name = "Idle", .pose = "Idle"},
      {.name = "Walk", .pose = "Walk"},
      {.name = "Stretch", .pose = "Stretch", .weightParameter = "Stretch", .basePose = "Idle"},
      {.name = "Dash", .pose = "Dash"},
      {.name = "Tap", .pose = "Tap"},
  };
  // Both Stretch transitions compare strictly against this one value, so at exactly 0.001 neither
  // holds and the current state stays.
  constexpr float kStretchOn = 0.001f;
  // Order decides ties: with both triggers set, Dash is taken before Tap, and from Idle, walking
  // is tried before stretching.
  g.transitions = {
      {.from = "*", .to = "Dash", .conditions = {{.parameter = "Dash"}}, .blend = 0.05f},
      {.from = "*", .to = "Tap", .conditions = {{.parameter = "OnTap"}}, .blend = 0},
      {.from = "Dash", .to = "Idle", .exitTime = 0.3f, .blend = 0.15f},
      {.from = "Tap", .to = "Idle", .exitTime = kTapPopSeconds, .blend = 0},
      {.from = "Idle", .to = "Walk", .conditions = {{.parameter = "OnWalk", .when = "true"}}},
      {.from = "Walk", .to = "Idle", .conditions = {{.parameter = "OnWalk", .when = "false"}}},
      {.from = "Idle",
       .to = "Stretch",
       .conditions = {{.parameter = "Stretch", .when = "greater", .threshold = kStretchOn}},
       .blend = 0.05f},
      {.from = "Stretch",
       .to = "Idle",
       .conditions = {{.parameter = "Stretch", .when = "less", .threshold = kStretchOn}},
       .blend = 0.05f},
  };
  return g;
}

}  // namespace rd
