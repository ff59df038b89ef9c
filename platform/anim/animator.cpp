#include "platform/anim/animator.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/anim/detail/compiled_graph.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {

using anim_detail::When;

namespace {
// Rigs built from one template share their rest turns, and rigs that entered a state together
// are posed alike frame after frame (a level's enemies breathe in step), so the turn worked out
// for a bone of one rig is kept for the next rig that asks with the same bits. Exact bits, not
// float equality: -0 and +0 may turn out differently.
Quat TurnFor(size_t bone, const Quat& rest, const Vec3& euler) {
  struct Kept {
    bool known = false;
    Quat rest;
    Vec3 euler;
    Quat turned;
  };
  thread_local std::array<Kept, kBoneCount> kept;
  Kept& k = kept[bone];
  if (!k.known || std::memcmp(&k.rest, &rest, sizeof rest) != 0 || std::memcmp(&k.euler, &euler, sizeof euler) != 0) {
    k.known = true;
    k.rest = rest;
    k.euler = euler;
    k.turned = glm::normalize(rest * FromEuler(euler));
  }
  return k.turned;
}
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::SetTrigger(int id) { Write(id, 1); }
void Animator::ResetTrigger(int id) { Write(id, 0); }
void Animator::SetBool(int id, bool value) { Write(id, value ? 1.0f : 0.0f); }
bool Animator::GetBool(int id) const { return Value(id) != 0; }
void Animator::SetFloat(int id, float value) { Write(id, value); }
float Animator::GetFloat(int id) const { return Value(id); }

float Animator::Value(int id) const {
  for (const Param& p : params_)
    if (p.hash == id) return p.value;
  return 0;
}

void Animator::Write(int id, float value) {
  Param& p = params_[static_cast<size_t>(SlotIndex(id))];
  if (p.value == value) return;
  p.value = value;
  recheck_ = true;
}

int Animator::SlotIndex(int id) {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].hash == id) return static_cast<int>(i);
  params_.push_back(Param{id, 0});
  return static_cast<int>(params_.size() - 1);
}

void Animator::SetGraph(AnimatorGraph g) {
  graph = std::move(g);
  compiled_.reset();
  if (created()) EnsureCompiled();
}

void Animator::Rebind() {
  for (Rest& r : rest_) r.bone.reset();
}

std::string_view Animator::currentState() const {
  if (!compiled_ || compiled_->states.empty()) return {};
  return compiled_->states[static_cast<size_t>(current_)].name;
}

void Animator::OnCreate() { EnsureCompiled(); }

void Animator::OnLateFrame() {
  const Clock& c = world().clock();
  Evaluate(unscaledTime ? c.realStep : c.frameStep);
}

void Animator::EnsureCompiled() {
  if (compiled_) return;
  std::vector<std::string> faults;
  compiled_ = std::make_unique<anim_detail::CompiledGraph>(anim_detail::Compile(graph, faults));
  for (const std::string& f : faults) log::Errorf("Animator on '{}': graph.{}", object().name(), f);
  // Each parameter the graph reads gets its slot now (holding 0 until set), so that a frame
  // reads them by place instead of searching.
  for (anim_detail::State& st : compiled_->states)
    if (st.weighted) st.weightSlot = SlotIndex(st.weightHash);
  for (anim_detail::Transition& t : compiled_->transitions)
    for (anim_detail::Condition& c : t.conditions) c.slot = SlotIndex(c.hash);
  current_ = compiled_->entry;
  state_time_ = 0;
  fade_length_ = 0;
  recheck_ = true;
}

void Animator::Evaluate(float dt) {
  EnsureCompiled();
  if (compiled_->states.empty()) return;
  state_time_ += dt * compiled_->states[static_cast<size_t>(current_)].speed;
  fade_time_ += dt;
  TryTransition();
  Pose target = StatePose();
  pose_ = fade_time_ < fade_length_ ? Blend(fade_from_, target, fade_time_ / fade_length_) : target;
  Apply(pose_);
}

bool Animator::TryTransition() {
  // Whether a transition holds depends on the parameters and on which exit times have passed.
  // With the parameters as they were when none held, the next chance is the next exit time.
  if (!recheck_ && state_time_ < next_exit_) return false;
  float next = std::numeric_limits<float>::infinity();
  for (const int exit : compiled_->states[static_cast<size_t>(current_)].exits) {
    const anim_detail::Transition& t = compiled_->transitions[static_cast<size_t>(exit)];
    if (state_time_ < t.exitTime) {
      next = std::min(next, t.exitTime);
      continue;
    }
    const bool holds =
        std::all_of(t.conditions.begin(), t.conditions.end(), [&](const anim_detail::Condition& c) {
          const float v = params_[static_cast<size_t>(c.slot)].value;
          switch (c.when) {
            case When::Trigger:
            case When::True:
              return v != 0;
            case When::False:
              return v == 0;
            case When::Greater:
              return v > c.threshold;
            case When::Less:
              return v < c.threshold;
          }
          return false;
        });
    if (!holds) continue;
    for (const anim_detail::Condition& c : t.conditions)
      if (c.when == When::Trigger) params_[static_cast<size_t>(c.slot)].value = 0;
    fade_from_ = pose_;
    fade_time_ = 0;
    fade_length_ = t.blend;
    current_ = t.to;
    state_time_ = 0;
    recheck_ = true;
    return true;
  }
  recheck_ = false;
  next_exit_ = next;
  return false;
}

Pose Animator::StatePose() const {
  const anim_detail::State& s = compiled_->states[static_cast<size_t>(current_)];
  Pose p = EvaluatePose(s.pose, state_time_);
  if (!s.weighted) return p;
  return Blend(EvaluatePose(s.basePose, state_time_), p,
               std::clamp(params_[static_cast<size_t>(s.weightSlot)].value, 0.0f, 1.0f));
}

void Animator::Apply(const Pose& p) {
  if (bones.empty()) {
    // Added on top of the object's own motion: remove last frame's share, add this frame's.
    Transform& t = transform();
    const BonePose& now = p[Bone::Pelvis];
    BonePose& last = root_applied_;
    t.SetLocalPosition(t.localPosition() + now.offset - last.offset);
    t.SetLocalRotation(glm::normalize(t.localRotation() * glm::inverse(FromEuler(last.euler)) *
                                     FromEuler(now.euler)));
    t.SetLocalScale(t.localScale() * now.scale / last.scale);
    last = now;
    return;
  }
  if (bones.size() > rest_.size() && !bone_count_reported_) {
    bone_count_reported_ = true;
    log::Errorf("Animator on '{}': bones: {} entries, the rig has {}; the rest are ignored",
                object().name(), bones.size(), rest_.size());
  }
  const size_t n = std::min(bones.size(), rest_.size());
  // The bones live apart from each other and from the controller: ask for all of them at once
  // rather than waiting on each in turn.
  for (size_t i = 0; i < n; ++i) {
    __builtin_prefetch(rest_[i].alive);
    __builtin_prefetch(rest_[i].local);
  }
  for (size_t i = 0; i < n; ++i) {
    Transform* b = bones[i].get();
    if (!b) continue;
    Rest& r = rest_[i];
    if (r.bone.get() != b) {
      r = Rest{b, b->localPosition(), b->localRotation(), b->localScale()};
      r.alive = b->token().get();
      r.local = &b->localPosition();
    }
    const BonePose& bp = p.bones[i];
    if (!r.turnKnown || bp.euler != r.euler) {
      r.euler = bp.euler;
      r.turned = TurnFor(i, r.rotation, bp.euler);
      r.turnKnown = true;
    }
    // Written every frame, also when unchanged: whatever else moved the bone meanwhile is
    // replaced by the pose, and a write of the value held costs a compare.
    b->SetLocalPosition(r.position + bp.offset);
    b->SetLocalRotation(r.turned);
    b->SetLocalScale(r.scale * bp.scale);
  }
}

}  // namespace rd
