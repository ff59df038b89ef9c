#pragma once
// The state graph of an animation controller, as scene data. Names are resolved when the
// controller first runs (see detail/compiled_graph.h); a fault there is logged with its place
// and disables only the faulty state or transition.
//
// Each frame the controller takes at most one transition: the first one in list order whose
// `from` matches the current state, whose `exitTime` has passed and whose conditions all hold.
// Taking it consumes the triggers among its conditions, enters `to` at time 0 and cross-fades
// from the pose shown so far over `blend` seconds. A transition from "*" (any state) does not
// re-enter the state it leads to unless it waits on a trigger: a trigger restarts the state.

#include <string>
#include <vector>

namespace rd {

struct AnimCondition {
  std::string parameter{};  // the parameter's name, hashed with Animator::StringToHash
  // "trigger" (set, and consumed when the transition is taken), "true", "false",
  // "greater" (value > threshold), "less" (value < threshold).
  std::string when = "trigger";
  float threshold = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("parameter", &AnimCondition::parameter);
    f.Field("when", &AnimCondition::when);
    f.Field("threshold", &AnimCondition::threshold);
  }
};

struct AnimTransition {
  std::string from{};  // a state name, or "*" for any state
  std::string to{};
  std::vector<AnimCondition> conditions{};  // all must hold; none = only exitTime
  float exitTime = 0;                       // seconds of state time spent in `from` first
  float blend = 0.1f;                       // cross-fade, seconds

  template <class F>
  static void Describe(F& f) {
    f.Field("from", &AnimTransition::from);
    f.Field("to", &AnimTransition::to);
    f.Field("conditions", &AnimTransition::conditions);
    f.Field("exitTime", &AnimTransition::exitTime);
    f.Field("blend", &AnimTransition::blend);
  }
};

struct AnimState {
  std::string name{};
  std::string pose = "Idle";  // a PoseKind name: Rest, Idle, Walk, Dash, Stretch, Tap
  float speed = 1;            // state time advances by speed x frame time
  // When set, the float parameter of that name (clamped to 0..1) blends from `basePose`
  // (at 0) to `pose` (at 1).
  std::string weightParameter{};
  std::string basePose = "Rest";

  template <class F>
  static void Describe(F& f) {
    f.Field("name", &AnimState::name);
    f.Field("pose", &AnimState::pose);
    f.Field("speed", &AnimState::speed);
    f.Field("weightParameter", &AnimState::weightParameter);
    f.Field("basePose", &AnimState::basePose);
  }
};

struct AnimatorGraph {
  std::string entry{};  // the first state; empty = the first of `states`
  std::vector<AnimState> states{};
  std::vector<AnimTransition> transitions{};

  // The game's characters and the tap hand:
  //   Idle <-> Walk    while the bool "OnWalk" is set / cleared
  //   Idle <-> Stretch while the float "Stretch" is above / below 0.001; the float blends
  //                    the crouch over the breathing
  //   * -> Dash        on the trigger "Dash"; back to Idle after 0.3 s
  //   * -> Tap         on the trigger "OnTap"; back to Idle after the pop
  static AnimatorGraph Humanoid();

  template <class F>
  static void Describe(F& f) {
    f.Field("entry", &AnimatorGraph::entry);
    f.Field("states", &AnimatorGraph::states);
    f.Field("transitions", &AnimatorGraph::transitions);
  }
};

}  // namespace rd
