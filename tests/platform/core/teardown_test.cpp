// Edits made while objects are being destroyed or scenes unloaded, and the other hostile
// uses of the lifecycle: disabled components, unregistered types, work started too late.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/tasks/waits.h"

namespace rd {
namespace {

std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Records its moments; `on` hooks let a case edit the world from inside one of them.
class Actor : public Behaviour {
 public:
  std::string tag = "a";
  // Each hook runs inside its moment, after the trace entry, and gets the actor itself. An empty
  // one is skipped.
  std::function<void(Actor&)> onCreate, onActivate, onDeactivate, onDestroyed;
  int bumps = 0;
  template <class F>
  static void Describe(F& f) {
    f.Field("tag", &Actor::tag);
    // The name under which InvokeLater asks for Bump in the delayed-call case.
    f.Op("Bump", &Actor::Bump);
  }
  void Bump() { ++bumps; }
  void OnCreate() override {
    Trace(tag + ".create");
    if (onCreate) onCreate(*this);
  }
  void OnActivate() override {
    Trace(tag + ".activate");
    if (onActivate) onActivate(*this);
  }
  void OnDeactivate() override {
    Trace(tag + ".deactivate");
    if (onDeactivate) onDeactivate(*this);
  }
  void OnFirstFrame() override { Trace(tag + ".first"); }
  void OnFrame() override { Trace(tag + ".frame"); }
  void OnDestroyed() override {
    Trace(tag + ".destroyed");
    if (onDestroyed) onDestroyed(*this);
  }
};

// The members are public because the parameter lambdas are not part of the fixture and reach Add
// through a reference to it.
class TeardownTest : public ::testing::Test {
 public:
  void SetUp() override {
    TypeRegistry::Global().Register<Actor>("TeardownActor");
    g_trace = &trace;
    world.clock().physicsStep = 1000;  // no physics step falls due
  }
  void TearDown() override { g_trace = nullptr; }

  Actor* Add(SceneObject* o, std::string tag) {
    auto* a = o->AddComponent<Actor>();
    a->tag = std::move(tag);
    return a;
  }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(trace.begin(), trace.end(), entry)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.016);
  }

  std::vector<std::string> trace;
  World world;
};

// --- disabled components

TEST_F(TeardownTest, ADisabledBehaviourMayBeSetUpBeforeItIsAttachedAndIsCopiedDisabled) {
  // What the scene loader does with "enabled": false: the flag is set on a fresh component.
  auto fresh = std::make_unique<Actor>();
  fresh->tag = "loaded";
  // The component has no object or world yet, so the flag has to be plain state that attaching
  // then respects: the behaviour is created but not activated.
  fresh->set_enabled(false);
  SceneObject* loaded = world.CreateObject("loaded");
  auto* a = static_cast<Actor*>(loaded->AttachComponent(std::move(fresh)));
  EXPECT_FALSE(a->enabled());

  SceneObject tmpl("template");
  auto* t = tmpl.AddComponent<Actor>();
  t->tag = "copy";
  t->set_enabled(false);
  SceneObject* copy = world.Instantiate(tmpl);
  auto* c = copy->GetComponent<Actor>();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->enabled());
  EXPECT_TRUE(c->created());
  EXPECT_FALSE(c->isActiveAndEnabled());
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"loaded.create", "copy.create"}));

  // Enabling the copy gives it the activation and first frame it had missed; loaded stays disabled
  // and gains no entry.
  c->set_enabled(true);
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"loaded.create", "copy.create", "copy.activate", "copy.first", "copy.frame"}));
}

// --- edits during destruction

struct DestructionEdit {
  const char* name;
  // Sets up `doomed` (an active object holding actor "d") so that its destruction
  // activates something; returns nothing, the trace tells.
  std::function<void(TeardownTest&, SceneObject& doomed, Actor& d)> arrange;
};

class EditsDuringDestruction : public TeardownTest, public ::testing::WithParamInterface<DestructionEdit> {};

TEST_P(EditsDuringDestruction, NothingIsActivatedUnderADyingObject) {
  SceneObject* doomed = world.CreateObject("doomed");
  Actor* d = Add(doomed, "d");
  GetParam().arrange(*this, *doomed, *d);
  // Lets the setup's activations and first frames pass, so clearing the trace leaves just what the
  // destruction causes. Some arrangements activate n while setting up, and that must not count.
  Frames(1);
  trace.clear();
  world.Destroy(doomed);
  Frames(1);
  // Whatever the dying object's last moments woke up was never registered for frame calls,
  // and is gone with it.
  EXPECT_EQ(Count("n.activate"), 0) << ::testing::PrintToString(trace);
  // Zero covers d as well as what it woke: a behaviour still listed would get frame calls after
  // its object had gone.
  EXPECT_EQ(world.behaviourCount(), 0u);
  EXPECT_TRUE(world.activeScene()->roots().empty()) << "everything below the dying object went with it";
  trace.clear();
  Frames(2);
  EXPECT_TRUE(trace.empty()) << ::testing::PrintToString(trace);
}

INSTANTIATE_TEST_SUITE_P(
    Core, EditsDuringDestruction,
    ::testing::Values(
        DestructionEdit{"ChildCreatedInOnDestroyed",
                        [](TeardownTest&, SceneObject& doomed, Actor& d) {
                          // The child is built and tagged apart, so an activation on joining the
                          // dying object would be recorded under n. The captured object is still
                          // alive while its component's OnDestroyed runs.
                          d.onDestroyed = [&doomed](Actor&) {
                            auto child = std::make_unique<SceneObject>("late child");
                            child->AddComponent<Actor>()->tag = "n";
                            doomed.AddChild(std::move(child));
                          };
                        }},
        DestructionEdit{"ComponentAddedInOnDestroyed",
                        [](TeardownTest&, SceneObject& doomed, Actor& d) {
                          d.onDestroyed = [&doomed](Actor&) { doomed.AddComponent<Actor>()->tag = "n"; };
                        }},
        DestructionEdit{"SiblingEnabledInOnDeactivate",
                        [](TeardownTest& t, SceneObject& doomed, Actor& d) {
                          Actor* sibling = t.Add(&doomed, "n");
                          sibling->set_enabled(false);
                          d.onDeactivate = [sibling](Actor&) { sibling->set_enabled(true); };
                        }},
        DestructionEdit{"InactiveChildShownInOnDeactivate",
                        [](TeardownTest& t, SceneObject& doomed, Actor& d) {
                          SceneObject* child = doomed.world()->CreateObject("hidden child", &doomed);
                          t.Add(child, "n");
                          child->SetActive(false);
                          // The child's own flag turns true again, but its parent is already
                          // dying, so the child has to stay inactive.
                          d.onDeactivate = [child](Actor&) { child->SetActive(true); };
                        }},
        DestructionEdit{"ChildMovedAwayInOnDestroyed",
                        [](TeardownTest& t, SceneObject& doomed, Actor& d) {
                          SceneObject* child = doomed.world()->CreateObject("child", &doomed);
                          t.Add(child, "c");
                          // With no parent the child would become a root and outlive the object.
                          // It carries the tag c, so the check that tells here is the empty root
                          // list.
                          d.onDestroyed = [child](Actor&) { child->SetParent(nullptr); };
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeardownTest, ComponentsOfADyingObjectReadAsInactiveToSearches) {
  SceneObject* doomed = world.CreateObject("doomed");
  SceneObject* child = world.CreateObject("child", doomed);
  Add(child, "c");
  std::vector<size_t> seen;
  // The searches run inside the destruction, where pointers to the objects still work but both
  // objects must already read as inactive.
  Add(doomed, "d")->onDestroyed = [&](Actor&) {
    std::vector<Actor*> found;
    world.FindObjectsOfType(found);
    seen.push_back(found.size());
    found.clear();
    doomed->GetComponentsInChildren(found);
    seen.push_back(found.size());
    // 1 if either object still reads as active, so the expected 0, 0, 0 means two empty searches
    // and no active object.
    seen.push_back(doomed->activeInHierarchy() || child->activeInHierarchy() ? 1 : 0);
  };
  world.Destroy(doomed);
  Frames(1);
  EXPECT_EQ(seen, (std::vector<size_t>{0, 0, 0}));
}

// --- work started in the last moments

Task<void> CountFrames(int* n) {
  for (;;) {
    // Waits before counting, so the number stays 0 unless the scheduler resumes the routine at
    // least once.
    co_await NextFrame();
    ++*n;
  }
}

struct LateWork {
  const char* name;
  std::function<void(Actor&, int*)> start;
};

// The bool chooses what is destroyed: true the whole object, false the component alone. With three
// kinds of work that makes six cases.
class WorkStartedWhileDying : public TeardownTest, public ::testing::WithParamInterface<std::tuple<LateWork, bool>> {};

TEST_P(WorkStartedWhileDying, DiesWithItsBehaviour) {
  const auto& [work, destroyObject] = GetParam();
  log::LogCapture capture;  // a routine started on a dying behaviour is refused with an error
  int resumed = 0;
  SceneObject* o = world.CreateObject("o");
  Actor* a = Add(o, "a");
  a->onDestroyed = [&, start = work.start](Actor& self) { start(self, &resumed); };
  if (destroyObject)
    world.Destroy(o);
  else
    world.Destroy(a);
  Frames(1);
  EXPECT_EQ(Count("a.destroyed"), 1);
  // Checked before further frames run, so work that is merely waiting shows up too. For the
  // delayed call this is the telling check, as it does not touch the counter.
  EXPECT_EQ(world.scheduler().pending(), 0u);
  // Three frames are 0.048 s, longer than the 0.01 s delay, so work that had survived would have
  // come due.
  Frames(3);
  EXPECT_EQ(resumed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Core, WorkStartedWhileDying,
    ::testing::Combine(
        ::testing::Values(LateWork{"Routine", [](Actor& a, int* n) { a.StartRoutine(CountFrames(n)); }},
                          LateWork{"Task", [](Actor& a, int* n) { a.Run(CountFrames(n)); }},
                          LateWork{"DelayedCall", [](Actor& a, int*) { a.InvokeLater("Bump", 0.01f); }}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "OfObject" : "OfComponent");
    });

// --- scenes that are unloading

TEST_F(TeardownTest, ObjectsMadeIntoAnUnloadingSceneGoWithIt) {
  Scene& level = world.CreateScene("level");
  // CreateObject and Instantiate are given no scene below, so what they make lands in the active
  // one.
  world.SetActiveScene(&level);
  SceneObject tmpl("coin");
  Add(&tmpl, "coin");
  // References that read empty once the object is gone; raw pointers would dangle and could not be
  // checked.
  std::vector<Ref<SceneObject>> made;
  Actor* enemy = Add(world.CreateObject("enemy"), "enemy");
  // An enemy that drops a coin when it goes, into the active scene: the one unloading.
  enemy->onDestroyed = [&](Actor&) { made.emplace_back(world.Instantiate(tmpl)); };
  Frames(1);

  world.UnloadScene(&level);
  // Later in the same frame, code still makes objects into the active scene.
  made.emplace_back(world.CreateObject("spark"));
  made.emplace_back(world.Instantiate(tmpl));
  Frames(1);

  EXPECT_TRUE(world.scenes().empty());
  // The enemy's coin, the spark and the second coin. The count shows that the enemy's hook ran,
  // without which the loop would pass on too few references.
  ASSERT_EQ(made.size(), 3u);
  for (const auto& r : made) EXPECT_FALSE(r);
  EXPECT_EQ(Count("coin.create"), 0) << "nothing is started in a scene that is going away";
  EXPECT_EQ(world.behaviourCount(), 0u);
}

// --- errors of the caller

TEST_F(TeardownTest, InstantiatingAnUnregisteredComponentTypeFailsNamingItAndAddsNothing) {
  struct UnlistedGadget : Behaviour {};
  SceneObject tmpl("gadget");
  Add(&tmpl, "t");
  tmpl.AddChild(std::make_unique<SceneObject>("part"))->AddComponent<UnlistedGadget>();
  // The active scene may be null here, which counts as zero roots; the check after the failure
  // does the same.
  const size_t before = world.activeScene() ? world.activeScene()->roots().size() : 0;
  try {
    world.Instantiate(tmpl);
    ADD_FAILURE() << "Instantiate succeeded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("UnlistedGadget"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("part"), std::string::npos) << e.what();
  }
  EXPECT_EQ(world.activeScene() ? world.activeScene()->roots().size() : 0, before);
  // The root's own component is registered and comes first in the tree, yet it must not be created
  // when a part further down fails.
  EXPECT_EQ(Count("t.create"), 0);
}

// --- searches and inactive parents

TEST_F(TeardownTest, SearchingBelowAnObjectUnderAnInactiveParentFindsNothing) {
  SceneObject* panel = world.CreateObject("panel");
  SceneObject* row = world.CreateObject("row", panel);
  Add(world.CreateObject("cell", row), "cell");
  panel->SetActive(false);
  std::vector<Actor*> found;
  // row has not been switched off itself; it is inactive because panel above it is, and the search
  // has to take that into account.
  row->GetComponentsInChildren(found);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(row->GetComponentInChildren<Actor>(), nullptr);
  // The true lets inactive components in. found was empty, so the 1 is the cell alone.
  row->GetComponentsInChildren(found, true);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_NE(row->GetComponentInChildren<Actor>(true), nullptr);
}

}  // namespace
}  // namespace rd
