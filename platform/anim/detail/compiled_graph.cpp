/*
 * Turns an AnimatorGraph written with names into indices, hashes and pose kinds. Compile resolves
 * the states first, since the entry and the transitions look their targets up among them, then the
 * transitions, and last gives each state its list of possible exits. Faults are collected as text
 * and compiling carries on, so one pass can report several.
 */
#include "platform/anim/detail/compiled_graph.h"

#include <fmt/format.h>

#include "platform/anim/animator.h"

namespace rd::anim_detail {
namespace {

// Linear search that returns the first match, so of two states sharing a name, the earlier one is
// the target of the entry and of transitions.
int FindState(const CompiledGraph& g, std::string_view name) {
  for (size_t i = 0; i < g.states.size(); ++i)
    if (g.states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Leaves `out` untouched when the word is unknown.
bool ParseWhen(std::string_view s, When& out) {
  constexpr std::pair<std::string_view, When> kWhen[] = {
      {"trigger", When::Trigger}, {"true", When::True}, {"false", When::False},
      {"greater", When::Greater}, {"less", When::Less},
  };
  for (const auto& [name, w] : kWhen) {
    if (name == s) {
      out = w;
      return true;
    }
  }
  return false;
}

PoseKind ResolvePose(const std::string& name, std::string path, std::vector<std::string>& faults) {
  if (auto k = PoseKindFromName(name)) return *k;
  faults.push_back(fmt::format("{}: no pose '{}'", path, name));
  return PoseKind::Rest;
}

}  // namespace

CompiledGraph Compile(const AnimatorGraph& graph, std::vector<std::string>& faults) {
  CompiledGraph g;
  for (size_t i = 0; i < graph.states.size(); ++i) {
    const AnimState& s = graph.states[i];
    State st;
    st.name = s.name;
    st.speed = s.speed;
    st.pose = ResolvePose(s.pose, fmt::format("states[{}].pose", i), faults);
    if (!s.weightParameter.empty()) {
      st.weighted = true;
      st.weightHash = Animator::StringToHash(s.weightParameter);
      st.basePose = ResolvePose(s.basePose, fmt::format("states[{}].basePose", i), faults);
    }
    // Checked before the push, or the state would find itself. A duplicate is reported but still
    // added, so state indices stay equal to those in the source graph.
    if (FindState(g, s.name) >= 0)
      faults.push_back(fmt::format("states[{}].name: '{}' is used twice", i, s.name));
    g.states.push_back(std::move(st));
  }
  // An empty entry name keeps the default index 0, the first state; an unknown one falls back to
  // it too, with a fault.
  if (!graph.entry.empty()) {
    g.entry = FindState(g, graph.entry);
    if (g.entry < 0) {
      faults.push_back(fmt::format("entry: no state '{}'", graph.entry));
      g.entry = 0;
    }
  }

  for (size_t i = 0; i < graph.transitions.size(); ++i) {
    const AnimTransition& t = graph.transitions[i];
    Transition tr;
    tr.exitTime = t.exitTime;
    tr.blend = t.blend;
    bool ok = true;
    // For "*", tr.from keeps its default of -1, which the exits loop below reads as any state.
    if (t.from != "*") {
      tr.from = FindState(g, t.from);
      if (tr.from < 0) {
        faults.push_back(fmt::format("transitions[{}].from: no state '{}'", i, t.from));
        ok = false;
      }
    }
    tr.to = FindState(g, t.to);
    if (tr.to < 0) {
      faults.push_back(fmt::format("transitions[{}].to: no state '{}'", i, t.to));
      ok = false;
    }
    for (size_t c = 0; c < t.conditions.size(); ++c) {
      const AnimCondition& ac = t.conditions[c];
      Condition cond{Animator::StringToHash(ac.parameter), When::Trigger, ac.threshold};
      if (!ParseWhen(ac.when, cond.when)) {
        faults.push_back(
            fmt::format("transitions[{}].conditions[{}].when: '{}' is not trigger, true, false, "
                        "greater or less",
                        i, c, ac.when));
        ok = false;
      }
      if (cond.when == When::Trigger) tr.hasTrigger = true;
      tr.conditions.push_back(cond);
    }
    // Dropping a faulty transition shifts the later ones down, so indices here can differ from the
    // `transitions[i]` named in the faults.
    if (ok) g.transitions.push_back(std::move(tr));
  }
  // Runs once the transition list is final, because the exits are indices into it.
  for (size_t t = 0; t < g.transitions.size(); ++t) {
    const Transition& tr = g.transitions[t];
    for (size_t s = 0; s < g.states.size(); ++s) {
      const int state = static_cast<int>(s);
      // An any-state transition to state 3 is left out of state 3's own exits unless it has a
      // trigger; states 0, 1, 2 and so on still get it.
      const bool leaves = tr.from < 0 ? tr.to != state || tr.hasTrigger : tr.from == state;
      if (leaves) g.states[s].exits.push_back(static_cast<int>(t));
    }
  }
  return g;
}

}  // namespace rd::anim_detail
