#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/detail/compiled_graph.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {

using anim_detail::When;

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::SetTrigger(int id) { Slot(id).value = 1; }
void Animator::ResetTrigger(int id) { Slot(id).value = 0; }
void Animator::SetBool(int id, bool value) { Slot(id).value = value ? 1.0f : 0.0f; }
bool Animator::GetBool(int id) const { return Value(id) != 0; }
void Animator::SetFloat(int id, float value) { Slot(id).value = value; }
float Animator::GetFloat(int id) const { return Value(id); }

float Animator::Value(int id) const {
  for (const Param& p : params_)
    if (p.hash == id) return p.value;
  return 0;
}

Animator::Param& Animator::Slot(int id) {
  for (Param& p : params_)
    if (p.hash == id) return p;
  return params_.emplace_back(Param{id, 0});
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
  current_ = compiled_->entry;
  state_time_ = 0;
  fade_length_ = 0;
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
  for (const anim_detail::Transition& t : compiled_->transitions) {
    if (t.from >= 0 && t.from != current_) continue;
    if (t.from < 0 && t.to == current_ && !t.hasTrigger) continue;
    if (state_time_ < t.exitTime) continue;
    const bool holds =
        std::all_of(t.conditions.begin(), t.conditions.end(), [&](const anim_detail::Condition& c) {
          const float v = Value(c.hash);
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
      if (c.when == When::Trigger) Slot(c.hash).value = 0;
    fade_from_ = pose_;
    fade_time_ = 0;
    fade_length_ = t.blend;
    current_ = t.to;
    state_time_ = 0;
    return true;
  }
  return false;
}

Pose Animator::StatePose() const {
  const anim_detail::State& s = compiled_->states[static_cast<size_t>(current_)];
  Pose p = EvaluatePose(s.pose, state_time_);
  if (!s.weighted) return p;
  return Blend(EvaluatePose(s.basePose, state_time_), p,
               std::clamp(Value(s.weightHash), 0.0f, 1.0f));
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
  for (size_t i = 0; i < n; ++i) {
    Transform* b = bones[i].get();
    if (!b) continue;
    Rest& r = rest_[i];
    if (r.bone.get() != b) r = Rest{b, b->localPosition(), b->localRotation(), b->localScale()};
    const BonePose& bp = p.bones[i];
    b->SetLocalPosition(r.position + bp.offset);
    b->SetLocalRotation(glm::normalize(r.rotation * FromEuler(bp.euler)));
    b->SetLocalScale(r.scale * bp.scale);
  }
}

}  // namespace rd
