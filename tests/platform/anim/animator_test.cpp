/*
 * Checks the Animator, a state graph driven by parameters that is advanced by each World step and
 * lays its pose on top of the rest transforms of a rig's bones. The fixture builds a root with one
 * child per bone, hands the children over in Bone order and keeps a snapshot of their rest. Tests
 * then set triggers, bools or floats, step the world, and compare the state and the bones with
 * that rest. Bones moved later count as a new rest only after Rebind. Further tests cover the name
 * hash, faults in graph data, copied rigs and an object without bones.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_types.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {
namespace {

// The frame counts below are times in steps of 1/60 s: 180 frames are 3 s, 48 are 0.8 s and 30 are
// 0.5 s.
constexpr double kFrame = 1.0 / 60;

// Parameters are addressed by the hash of their name. The tests use Dash and OnTap as triggers,
// OnWalk as a bool and Stretch as a float.
const int kDash = Animator::StringToHash("Dash");
const int kStretch = Animator::StringToHash("Stretch");
const int kOnWalk = Animator::StringToHash("OnWalk");
const int kOnTap = Animator::StringToHash("OnTap");

// The values are part of the contract: hashes may be stored in data and compared across builds.
TEST(AnimatorHash, MatchesFnv1a) {
  struct Case {
    std::string_view name;
    int hash;
  };
  // The hash is 32 unsigned bits held in an int, so values from 0x80000000 up come out negative:
  // the two hexadecimal ones need a cast, and "OnWalk" is written as a negative number.
  constexpr Case kCases[] = {
      {"", static_cast<int>(0x811c9dc5u)},
      {"a", static_cast<int>(0xe40c292cu)},
      {"Dash", 1750693397},
      {"Stretch", 64207306},
      {"OnWalk", -1074466351},
      {"OnTap", -1233888315},
  };
  for (const Case& c : kCases) EXPECT_EQ(Animator::StringToHash(c.name), c.hash) << c.name;
  // Checked by the compiler, so a hash that can no longer be computed at compile time breaks the
  // build and not just this test.
  static_assert(Animator::StringToHash("Dash") == 1750693397, "usable in constant expressions");
}

TEST(AnimatorHash, GameNamesAreDistinct) {
  const std::set<int> hashes{kDash, kStretch, kOnWalk, kOnTap};
  // A set drops equal values, so a size of 4 means that no two names share a hash; if two did,
  // setting one parameter would also set the other.
  EXPECT_EQ(hashes.size(), 4u);
  EXPECT_NE(Animator::StringToHash("dash"), kDash);
}

struct BoneState {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  // Compares exactly, without a tolerance, for the test where the rig must not have moved at all.
  bool operator==(const BoneState&) const = default;
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.clock().physicsStep = 1000;  // no physics in these cases
    root = world.CreateObject("Rig");
    // Each part gets a rest of its own: part 3 sits at (0.3, 1.6, 0) with a y turn of 30. Swapped
    // bones, or a pose written without the rest below it, therefore show up.
    for (int i = 0; i < kBoneCount; ++i) {
      SceneObject* part = world.CreateObject("Part" + std::to_string(i), root);
      part->transform().SetLocalPosition(Vec3(0.1f * i, 1.0f + 0.2f * i, 0));
      part->transform().SetLocalRotation(FromEuler({0, 10.0f * i, 0}));
      bones[static_cast<size_t>(i)] = &part->transform();
    }
    animator = root->AddComponent<Animator>();
    // The slot order carries the meaning: entry i has to be the part for Bone value i, since
    // bone(), rest and the pose are all indexed by that number.
    for (Transform* b : bones) animator->bones.emplace_back(b);
    // Taken before the first world step, so it holds the transforms set above and not an animated
    // pose.
    rest = Snapshot();
  }

  // The number of steps is rounded and not cut off, so 0.1 s gives 6 frames even if the division
  // lands just below 6.
  void Run(double seconds, double step = kFrame) {
    for (int n = static_cast<int>(std::lround(seconds / step)); n > 0; --n) world.Step(step);
  }

  Transform& bone(Bone b) { return *bones[static_cast<size_t>(b)]; }
  // Turn of a bone away from its rest rotation, degrees.
  float TurnFromRest(Bone b) {
    return AngleBetween(bone(b).localRotation(), rest[static_cast<size_t>(b)].rotation);
  }

  std::array<BoneState, kBoneCount> Snapshot() {
    std::array<BoneState, kBoneCount> s;
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = {bones[i]->localPosition(), bones[i]->localRotation(), bones[i]->localScale()};
    return s;
  }

  World world;
  SceneObject* root = nullptr;
  std::array<Transform*, kBoneCount> bones{};
  Animator* animator = nullptr;
  std::array<BoneState, kBoneCount> rest;
};

TEST_F(AnimatorTest, StartsInIdleAndBreathes) {
  EXPECT_EQ(animator->currentState(), "Idle");
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 180; ++i) {  // one breath
    world.Step(kFrame);
    const float s = bone(Bone::Torso).localScale().y;
    lowest = std::min(lowest, s);
    highest = std::max(highest, s);
  }
  EXPECT_EQ(animator->currentState(), "Idle");
  // Only the range over a whole breath is checked, so the test does not depend on where in the
  // breath it starts.
  EXPECT_GT(highest - lowest, 0.01f);
  EXPECT_LT(highest - lowest, 0.1f) << "breathing is gentle";
}

TEST_F(AnimatorTest, TriggerIsConsumedByOneTransition) {
  animator->SetTrigger(kDash);
  // GetBool reads triggers too: true from SetTrigger until a transition takes the trigger or
  // ResetTrigger clears it.
  EXPECT_TRUE(animator->GetBool(kDash)) << "pending until the controller runs";
  world.Step(kFrame);
  EXPECT_EQ(animator->currentState(), "Dash");
  EXPECT_FALSE(animator->GetBool(kDash));
  Run(0.1);
  EXPECT_GT(TurnFromRest(Bone::Torso), 20.0f) << "the lunge pitches the body forward";

  // The two runs bracket the length of Dash. After 1 + 6 + 9 = 16 frames, about 0.27 s, it still
  // plays; after 6 more, at about 0.37 s, it is over.
  Run(0.15);
  EXPECT_EQ(animator->currentState(), "Dash");
  Run(0.1);
  EXPECT_EQ(animator->currentState(), "Idle") << "back to idle about 0.3 s after the trigger";
  Run(1.0);
  EXPECT_EQ(animator->currentState(), "Idle") << "a consumed trigger does not fire again";
  EXPECT_LT(TurnFromRest(Bone::Torso), 5.0f);
}

TEST_F(AnimatorTest, TriggerRestartsTheStateItLeadsTo) {
  animator->SetTrigger(kDash);
  Run(0.2);
  animator->SetTrigger(kDash);
  world.Step(kFrame);
  EXPECT_EQ(animator->currentState(), "Dash");
  // The name alone cannot tell a restart from simply staying in Dash, but the time can: it would
  // be near 0.2 s without a restart. The frame that enters a state leaves its time at 0.
  EXPECT_NEAR(animator->stateTime(), 0.0f, 1e-6f);
}

TEST_F(AnimatorTest, TriggerNoTransitionWaitsOnStaysPendingUntilReset) {
  // No transition in the default graph waits on this name, so stepping must neither use the
  // trigger up nor let it expire.
  const int other = Animator::StringToHash("Unused");
  animator->SetTrigger(other);
  Run(0.5);
  EXPECT_TRUE(animator->GetBool(other));
  animator->ResetTrigger(other);
  EXPECT_FALSE(animator->GetBool(other));
}

TEST_F(AnimatorTest, WalksWhileTheBoolIsSet) {
  animator->SetBool(kOnWalk, true);
  float leftMost = 0;
  bool opposite = true;
  for (int i = 0; i < 48; ++i) {  // one stride
    world.Step(kFrame);
    ASSERT_EQ(animator->currentState(), "Walk");
    const float left = animator->pose()[Bone::LeftLeg].euler.x;
    const float right = animator->pose()[Bone::RightLeg].euler.x;
    leftMost = std::max(leftMost, std::abs(left));
    // A product above 0 means both legs swing to the same side; 0, as they pass the rest position,
    // is allowed.
    if (left * right > 0) opposite = false;
  }
  EXPECT_GT(leftMost, 20.0f);
  EXPECT_GT(TurnFromRest(Bone::LeftLeg) + TurnFromRest(Bone::RightLeg), 0.0f);
  EXPECT_TRUE(opposite) << "the legs swing against each other";

  animator->SetBool(kOnWalk, false);
  // Half a second gives the cross-fade time to finish; checked right after the change of state,
  // the legs would still hold part of the stride.
  Run(0.5);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_LT(TurnFromRest(Bone::LeftLeg), 0.5f) << "idle leaves the legs at rest";
}

TEST_F(AnimatorTest, StretchFloatScalesTheCrouch) {
  struct Case {
    float stretch;
    float drop;  // pelvis drop below rest, world units
  };
  // The drop is 0.2 times the stretch, and the stretch counts up to 1: 0.25 gives 0.05, 0.5 gives
  // 0.1, and 2.0 gives the same 0.2 as 1.0.
  constexpr Case kCases[] = {{0.25f, 0.05f}, {0.5f, 0.1f}, {1.0f, 0.2f}, {2.0f, 0.2f}};
  for (const Case& c : kCases) {
    // From the second case on, the state is already Stretch, so the crouch has to follow the float
    // while the state lasts and not only its value on entry.
    animator->SetFloat(kStretch, c.stretch);
    Run(0.3);
    ASSERT_EQ(animator->currentState(), "Stretch") << c.stretch;
    // Index 0 is used for the pelvis, so this relies on Bone::Pelvis being the first slot.
    const float drop = rest[0].position.y - bone(Bone::Pelvis).localPosition().y;
    EXPECT_NEAR(drop, c.drop, 0.015f) << c.stretch;  // idle breathing rides on top
  }
  animator->SetFloat(kStretch, 0);
  Run(0.3);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_NEAR(bone(Bone::Pelvis).localPosition().y, rest[0].position.y, 0.015f);
}

// Every frame each bone holds its rest pose with this frame's offsets on top, exactly, in every
// state and through the cross-fades between them, whichever channels moved since the last.
TEST_F(AnimatorTest, EachFrameTheBonesHoldTheRestPoseWithThePoseOnTop) {
  struct Case {
    const char* name;
    // The functions capture nothing, so they convert to a plain pointer. Each only sets a
    // parameter; the transition comes with the next step.
    void (*enter)(Animator&);
  };
  const Case cases[] = {
      {"idle", [](Animator&) {}},
      {"walk", [](Animator& a) { a.SetBool(kOnWalk, true); }},
      {"dash and back", [](Animator& a) { a.SetTrigger(kDash); }},
      {"stretch", [](Animator& a) { a.SetFloat(kStretch, 0.6f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.enter(*animator);
    // 40 frames, about 0.67 s, outlast Dash, so that case also covers the fade back to Idle.
    for (int frame = 0; frame < 40; ++frame) {
      world.Step(kFrame);
      for (size_t i = 0; i < bones.size(); ++i) {
        const BonePose& bp = animator->pose().bones[i];
        const BoneState& r = rest[i];
        // The offset is added, the scale multiplied, and the turn applied inside the rest
        // rotation, which stands on the left. The comparison has no tolerance, so the Animator has
        // to use the same operations in the same order; even a mathematically equal formula there
        // can fail this test.
        ASSERT_EQ(bones[i]->localPosition(), r.position + bp.offset) << frame << " bone " << i;
        ASSERT_EQ(bones[i]->localRotation(), glm::normalize(r.rotation * FromEuler(bp.euler)))
            << frame << " bone " << i;
        ASSERT_EQ(bones[i]->localScale(), r.scale * bp.scale) << frame << " bone " << i;
      }
    }
    // The next case starts from where this one left the controller.
    animator->SetBool(kOnWalk, false);
    // The Dash trigger needs no reset, as its transition has used it up.
    animator->SetFloat(kStretch, 0);
  }
}

// A channel that holds still is still written: what else turned or moved the bone is replaced
// by the pose on the next frame, until the controller is disabled.
TEST_F(AnimatorTest, WhatElseMovedABoneIsReplacedByThePose) {
  Run(0.5);
  ASSERT_EQ(animator->pose()[Bone::LeftLeg].euler, Vec3(0)) << "idle leaves the legs still";
  // This snapshot can be compared with a later frame only because the leg does not move in Idle;
  // for a bone that breathes, the next pose would differ.
  const auto posed = Snapshot();
  Transform& leg = bone(Bone::LeftLeg);
  leg.SetLocalRotation(FromEuler({50, 0, 0}));
  leg.SetLocalPosition({3, 3, 3});
  leg.SetLocalScale(Vec3(2));
  world.Step(kFrame);
  const size_t l = static_cast<size_t>(Bone::LeftLeg);
  EXPECT_EQ(leg.localRotation(), posed[l].rotation);
  EXPECT_EQ(leg.localPosition(), posed[l].position);
  EXPECT_EQ(leg.localScale(), posed[l].scale);
}

// After Rebind the pose rides on the bones' new local transforms, also for a channel whose
// turn did not change.
TEST_F(AnimatorTest, RebindPosesFromTheNewRest) {
  Run(0.5);
  Transform& head = bone(Bone::Head);
  Transform& leg = bone(Bone::LeftLeg);
  // The head moves in Idle and the leg does not, so this covers a turn that changes from frame to
  // frame as well as one that stays equal and could be skipped by mistake.
  const Quat headRest = FromEuler({0, 45, 0}), legRest = FromEuler({0, -30, 10});
  head.SetLocalRotation(headRest);
  leg.SetLocalRotation(legRest);
  // Without this call the next step would put both bones back on their old rest, as the test
  // before this one shows.
  animator->Rebind();
  world.Step(kFrame);
  EXPECT_EQ(head.localRotation(), glm::normalize(headRest * FromEuler(animator->pose()[Bone::Head].euler)));
  EXPECT_EQ(leg.localRotation(), glm::normalize(legRest * FromEuler(animator->pose()[Bone::LeftLeg].euler)));
  EXPECT_LT(AngleBetween(leg.localRotation(), legRest), 1e-3f);
}

// Parameters written after frames in which no transition held still act on the next frame;
// writing the value a parameter already has changes nothing.
TEST_F(AnimatorTest, ParametersWrittenWhileNothingHoldsActNextFrame) {
  Run(1.0);
  // These writes repeat the values the parameters start with, so the controller has to stay in
  // Idle.
  animator->SetBool(kOnWalk, false);
  animator->SetFloat(kStretch, 0);
  Run(0.5);
  EXPECT_EQ(animator->currentState(), "Idle");
  animator->SetBool(kOnWalk, true);
  world.Step(kFrame);
  EXPECT_EQ(animator->currentState(), "Walk");
  Run(1.0);
  // Repeats a value already held, this time in Walk, which must not leave the state.
  animator->SetBool(kOnWalk, true);
  world.Step(kFrame);
  EXPECT_EQ(animator->currentState(), "Walk");
  animator->SetBool(kOnWalk, false);
  world.Step(kFrame);
  EXPECT_EQ(animator->currentState(), "Idle");

  // A new graph starts over, and its transitions are looked at from its first frame.
  AnimatorGraph g = AnimatorGraph::Humanoid();
  // With Walk as the entry and OnWalk false, a transition is due on the first frame. If the new
  // graph were looked at only after a parameter write, the state would stay Walk.
  g.entry = "Walk";
  animator->SetGraph(std::move(g));
  world.Step(kFrame);
  EXPECT_EQ(animator->currentState(), "Idle") << "OnWalk is still false";
}

TEST_F(AnimatorTest, DisabledControllerLeavesTheRigUntouched) {
  animator->SetBool(kOnWalk, true);
  Run(0.2);
  animator->set_enabled(false);
  // Taken in mid-stride, after disabling: the bones have to stay frozen in that pose and not fall
  // back to their rest.
  const auto before = Snapshot();
  animator->SetTrigger(kDash);
  animator->SetFloat(kStretch, 1);
  Run(1.0);
  EXPECT_TRUE(Snapshot() == before);

  animator->set_enabled(true);
  world.Step(kFrame);
  // Three things are set at this point: OnWalk is true, Stretch is 1 and the Dash trigger is
  // pending. Dash has to win over the other two.
  EXPECT_EQ(animator->currentState(), "Dash") << "parameters set while disabled act on return";
}

TEST_F(AnimatorTest, EmptyBoneSlotsAreSkipped) {
  // The slot is emptied and not erased, since erasing it would move every later bone to the wrong
  // index.
  animator->bones[static_cast<size_t>(Bone::Head)] = nullptr;
  // The rest scale was 1, so a scale of 3 would be overwritten if the Animator still wrote to this
  // bone.
  bone(Bone::Head).SetLocalScale(Vec3(3));
  animator->SetTrigger(kDash);
  Run(0.1);
  EXPECT_EQ(bone(Bone::Head).localScale(), Vec3(3));
  EXPECT_EQ(bone(Bone::Head).localRotation(), rest[static_cast<size_t>(Bone::Head)].rotation);
}

TEST_F(AnimatorTest, InstantiatedRigIsDrivenByItsOwnController) {
  // Registered before Instantiate, so that the Animator type is known when the copy is made.
  RegisterAnimTypes(TypeRegistry::Global());
  SceneObject* copy = world.Instantiate(*root);
  auto* copied = copy->GetComponent<Animator>();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->bones.size(), static_cast<size_t>(kBoneCount));
  // The copy's slots have to point at its own children. If they still named the template's bones,
  // two controllers would write to one rig and the copy would stand still.
  for (int i = 0; i < kBoneCount; ++i)
    EXPECT_EQ(copied->bones[static_cast<size_t>(i)].get(),
              &copy->child(static_cast<size_t>(i))->transform());
  // Set on the copy only; the original staying in Idle shows that the two share no parameters.
  copied->SetBool(kOnWalk, true);
  Run(0.2);
  EXPECT_EQ(copied->currentState(), "Walk");
  EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, FaultsInGraphDataAreLoggedWithTheirPlace) {
  log::LogCapture capture;
  AnimatorGraph g = AnimatorGraph::Humanoid();
  // Put in at the front, this transition has index 0 and moves the others up by one. The indices 5
  // and 9 expected below follow from a default graph with 5 states and 8 transitions, so adding to
  // Humanoid() means changing them.
  g.transitions.insert(g.transitions.begin(), AnimTransition{.from = "Idle", .to = "Jog"});
  g.states.push_back({.name = "Fly", .pose = "Flap"});
  g.transitions.push_back(
      {.from = "Idle", .to = "Fly", .conditions = {{.parameter = "Up", .when = "maybe"}}});
  animator->SetGraph(std::move(g));
  EXPECT_TRUE(capture.ErrorContains("'Rig': graph.transitions[0].to: no state 'Jog'"));
  EXPECT_TRUE(capture.ErrorContains("graph.states[5].pose: no pose 'Flap'"));
  EXPECT_TRUE(capture.ErrorContains("graph.transitions[9].conditions[0].when: 'maybe'"));

  // Transition 0 also leaves Idle but leads nowhere, so it must not keep the later ones from being
  // tried.
  animator->SetTrigger(kDash);
  world.Step(kFrame);
  EXPECT_EQ(animator->currentState(), "Dash") << "the sound part of the graph still runs";
}

// Rigs posed in step (built together from one template, or with rests of their own) and a rig
// out of step each hold their own rest with their own pose on top, bit for bit, whatever the
// rigs before them in the frame were given.
TEST_F(AnimatorTest, RigsInAndOutOfStepEachHoldTheirOwnPose) {
  struct Rig {
    Animator* animator;
    std::array<Transform*, kBoneCount> bones;
    std::array<Quat, kBoneCount> rest;
  };
  const auto make = [&](const char* name, float restTurn) {
    Rig rig{};
    SceneObject* r = world.CreateObject(name);
    for (int i = 0; i < kBoneCount; ++i) {
      SceneObject* part = world.CreateObject("Part" + std::to_string(i), r);
      part->transform().SetLocalRotation(FromEuler({restTurn, 10.0f * i, 0}));
      rig.bones[static_cast<size_t>(i)] = &part->transform();
      // Read back from the transform and not taken from FromEuler, so the exact comparison starts
      // from the value the bone really holds.
      rig.rest[static_cast<size_t>(i)] = part->transform().localRotation();
    }
    rig.animator = r->AddComponent<Animator>();
    for (Transform* b : rig.bones) rig.animator->bones.emplace_back(b);
    return rig;
  };
  // Both are made before the first step, like the fixture's own rig, so all three stay in step;
  // "Late" joins 0.25 s, or 15 frames, after them.
  std::vector<Rig> rigs = {make("Twin", 0), make("OwnRest", 25)};
  Run(0.25);
  rigs.push_back(make("Late", 0));
  bool lateDiffered = false;
  for (int frame = 0; frame < 30; ++frame) {
    world.Step(kFrame);
    for (const Rig& rig : rigs)
      for (size_t i = 0; i < kBoneCount; ++i)
        ASSERT_EQ(rig.bones[i]->localRotation(),
                  glm::normalize(rig.rest[i] * FromEuler(rig.animator->pose().bones[i].euler)))
            << rig.animator->object().name() << " frame " << frame << " bone " << i;
    const Pose& own = animator->pose();
    // The bound leaves out the last rig, "Late". "OwnRest" still has to match here, because the
    // pose holds only offsets and does not depend on the rest.
    for (size_t i = 0; i + 1 < rigs.size(); ++i)
      ASSERT_EQ(rigs[i].animator->pose()[Bone::Head].euler, own[Bone::Head].euler) << "in step with the first rig";
    // One differing frame is enough, since two breaths out of step may still agree at some moment.
    lateDiffered |= rigs.back().animator->pose()[Bone::Head].euler != own[Bone::Head].euler;
  }
  EXPECT_TRUE(lateDiffered) << "the late rig breathes out of step";
  // At the same time value, Idle and Walk have to give different legs, so a pose worked out for
  // one kind cannot stand in for the other.
  const Pose idle = EvaluatePose(PoseKind::Idle, 0.5f), walk = EvaluatePose(PoseKind::Walk, 0.5f);
  EXPECT_NE(idle[Bone::LeftLeg].euler, walk[Bone::LeftLeg].euler) << "another kind at the same time";
}

TEST(AnimatorRoot, WithoutBonesTapPopsTheObjectOnTopOfItsOwnMotion) {
  World world;
  SceneObject* hand = world.CreateObject("Hand");
  hand->transform().SetLocalScale(Vec3(2));
  auto* animator = hand->AddComponent<Animator>();
  animator->unscaledTime = true;
  world.clock().timeScale = 0;  // a paused game: the menu hand still taps

  world.Step(kFrame);
  animator->SetTrigger(kOnTap);
  float peak = 0;
  for (int i = 0; i < 30; ++i) {
    // Builds on the position the last frame left, as other code moving the object would. A fixed
    // rest position would undo this movement, and an offset added anew each frame without taking
    // the old one off would pile up.
    hand->transform().SetLocalPosition(hand->transform().localPosition() + Vec3(1, 0, 0));  // moved by someone else every frame
    world.Step(kFrame);
    peak = std::max(peak, hand->transform().localScale().x);
  }
  // The pop multiplies the object's own scale of 2, so the peak has to pass 2.4.
  EXPECT_GT(peak, 2.0f * 1.2f);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_NEAR(hand->transform().localScale().x, 2.0f, 1e-4f);
  // 30 frames of 1 unit each make 30; the small tolerance leaves space for the bob but not for one
  // that adds up.
  EXPECT_NEAR(hand->transform().localPosition().x, 30.0f, 0.02f) << "only idle's bob is added";
}

}  // namespace
}  // namespace rd
