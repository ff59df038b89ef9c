/*
 * Checks when a world runs the moments of its behaviours, by comparing recorded text with an
 * expected sequence. Probe writes its tag and the moment's name through Trace into the vector that
 * SetUp connects to g_trace; TearDown disconnects it before the world is destroyed. A case builds
 * objects, clears what the setup wrote where that would be in the way, advances the world with
 * Step and compares. Detached builds trees outside a world, so tags are in place before the first
 * moment runs, while Add works on an object that may already be live.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rd {
namespace {

std::vector<std::string>* g_trace = nullptr;
// Without a connected vector the entry is dropped. The fixture's world is destroyed after
// TearDown, so moments that run then leave no entry.
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

class Probe : public Behaviour {
 public:
  std::string tag = "p";
  Ref<Probe> other;
  template <class F>
  static void Describe(F& f) {
    f.Field("tag", &Probe::tag);
    f.Field("other", &Probe::other);
  }
  void OnCreate() override { Trace(tag + ".create"); }
  void OnActivate() override { Trace(tag + ".activate"); }
  void OnDeactivate() override { Trace(tag + ".deactivate"); }
  void OnFirstFrame() override { Trace(tag + ".first"); }
  void OnFrame() override { Trace(tag + ".frame"); }
  void OnLateFrame() override { Trace(tag + ".late"); }
  void OnPhysicsStep() override { Trace(tag + ".physics"); }
  void OnDestroyed() override { Trace(tag + ".destroyed"); }
  void OnQuit() override { Trace(tag + ".quit"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Global().Register<Probe>("Probe");
    g_trace = &trace;
    // Most cases look at the frame callbacks only; no physics step falls due.
    world.clock().physicsStep = 1000;
  }
  void TearDown() override { g_trace = nullptr; }

  // The tag is set after AddComponent returns. On an active object the create and activate moments
  // have run by then under the default tag "p", which is why cases with other tags clear the trace
  // first or start from Detached.
  Probe* Add(SceneObject* o, std::string tag) {
    auto* p = o->AddComponent<Probe>();
    p->tag = std::move(tag);
    return p;
  }

  std::vector<std::string> trace;
  // Declared after the trace, so it is destroyed before it.
  World world;
};

// The returned pointer owns the object until AddRoot or AddChild takes it. No moment runs while
// the object has no world, so the tag is already right in the first entry.
std::unique_ptr<SceneObject> Detached(const char* name, const char* tag, Probe** out = nullptr) {
  auto o = std::make_unique<SceneObject>(name);
  auto* p = o->AddComponent<Probe>();
  p->tag = tag;
  if (out) *out = p;
  return o;
}

TEST_F(LifecycleTest, AddingATreeCreatesAndActivatesDepthFirstParentsFirst) {
  auto root = Detached("root", "a");
  root->AddChild(Detached("child", "b"));
  root->child(0)->AddChild(Detached("grandchild", "c"));
  root->AddChild(Detached("sibling", "d"));
  world.AddRoot(std::move(root));
  // The tree is a(b(c), d). Each object is activated right after its own creation, so a is already
  // active when b is created, and c comes before d because a branch is finished before the next
  // sibling.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.create", "a.activate", "b.create", "b.activate", "c.create",
                                             "c.activate", "d.create", "d.activate"}));
}

TEST_F(LifecycleTest, FrameOrderIsFirstFramePhysicsFrameLate) {
  world.clock().physicsStep = 0.02f;
  auto* o = world.CreateObject("o");
  Add(o, "p");
  trace.clear();
  // One step of 0.02 s makes exactly one physics step due. The 0.01 s call below leaves the clock
  // short of the next, so it shows the frame without physics.
  world.Step(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.first", "p.physics", "p.frame", "p.late"}));
  trace.clear();
  world.Step(0.01);  // no physics step is due yet
  EXPECT_EQ(trace, (std::vector<std::string>{"p.frame", "p.late"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivationOnly) {
  auto o = Detached("o", "p");
  o->SetActive(false);
  SceneObject* raw = world.AddRoot(std::move(o));
  EXPECT_TRUE(trace.empty());
  raw->SetActive(true);
  raw->SetActive(false);
  raw->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.create", "p.activate", "p.deactivate", "p.activate"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotActivated) {
  auto o = std::make_unique<SceneObject>("o");
  auto* p = o->AddComponent<Probe>();
  p->set_enabled(false);
  world.AddRoot(std::move(o));
  // A whole frame passes with the behaviour disabled, which shows that the first frame waits for
  // activation and is not used up by this call.
  world.Step(0.016);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.create"}));
  p->set_enabled(true);
  world.Step(0.016);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.create", "p.activate", "p.first", "p.frame", "p.late"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDeactivatesEveryBehaviourBelow) {
  auto root = Detached("root", "a");
  root->AddChild(Detached("child", "b"));
  SceneObject* r = world.AddRoot(std::move(root));
  trace.clear();
  // SetActive is called on the root alone; the child goes inactive through its parent, and after
  // it.
  r->SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.deactivate", "b.deactivate"}));
  trace.clear();
  world.Step(0.016);
  EXPECT_TRUE(trace.empty());
}

TEST_F(LifecycleTest, InstantiateActivatesCopiesInsideTheCallAndRemapsInnerReferences) {
  // The template and the outsider stay on the stack, outside the world, so they record nothing and
  // the trace holds the copy's moments alone.
  SceneObject tmpl("enemy");
  auto* a = tmpl.AddComponent<Probe>();
  a->tag = "copyA";
  auto child = std::make_unique<SceneObject>("part");
  auto* b = child->AddComponent<Probe>();
  b->tag = "copyB";
  SceneObject outsider("outsider");
  auto* far = outsider.AddComponent<Probe>();
  a->other = Ref<Probe>(b);    // inside the copied tree: remapped
  b->other = Ref<Probe>(far);  // outside: kept
  tmpl.AddChild(std::move(child));

  SceneObject* copy = world.Instantiate(tmpl);
  EXPECT_EQ(trace, (std::vector<std::string>{"copyA.create", "copyA.activate", "copyB.create", "copyB.activate"}));
  auto* ca = copy->GetComponent<Probe>();
  auto* cb = copy->child(0)->GetComponent<Probe>();
  // A reference left pointing into the template would also have the right type, so the copy has to
  // be a different object before the remap check means anything.
  ASSERT_NE(ca, a);
  EXPECT_EQ(ca->other.get(), cb);
  EXPECT_EQ(cb->other.get(), far);
  EXPECT_EQ(copy->child(0)->name(), "part");
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsReadEmptyAfterwards) {
  auto* o = world.CreateObject("o");
  auto* p = Add(o, "p");
  Ref<Probe> ref(p);
  Ref<SceneObject> oref(o);
  trace.clear();
  // Asked before the object had a first frame. The coming Step still gives it a full frame and
  // removes it at the end, so first, frame and late come before deactivate and destroyed.
  world.Destroy(o);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  world.Step(0.016);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.first", "p.frame", "p.late", "p.deactivate", "p.destroyed"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(oref);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, BehaviourActivatedDuringAFramePhaseRunsFromTheNextFrame) {
  struct Spawner : Behaviour {
    World* w = nullptr;
    bool done = false;
    void OnFrame() override {
      if (done) return;
      done = true;
      auto* o = w->CreateObject("late");
      auto p = std::make_unique<Probe>();
      // Tagged before attaching, because create and activate run inside AttachComponent.
      p->tag = "n";
      o->AttachComponent(std::move(p));
    }
  };
  auto* s = world.CreateObject("spawner")->AddComponent<Spawner>();
  s->w = &world;
  // The new object appears during OnFrame, yet even the late moment of this same frame skips it.
  // Its first frame opens the next Step.
  world.Step(0.016);
  EXPECT_EQ(trace, (std::vector<std::string>{"n.create", "n.activate"}));
  trace.clear();
  world.Step(0.016);
  EXPECT_EQ(trace, (std::vector<std::string>{"n.first", "n.frame", "n.late"}));
}

TEST_F(LifecycleTest, ObjectCreatedAndDestroyedInOneFrameNeverGetsAFirstFrame) {
  struct Flash : Behaviour {
    World* w = nullptr;
    void OnFrame() override {
      auto* o = w->CreateObject("flash");
      auto p = std::make_unique<Probe>();
      p->tag = "f";
      o->AttachComponent(std::move(p));
      w->Destroy(o);
    }
  };
  world.CreateObject("spawner")->AddComponent<Flash>()->w = &world;
  // Flash has no guard, so three steps make and destroy three objects, hence the count of 3 below.
  for (int i = 0; i < 3; ++i) world.Step(0.016);
  for (const std::string& t : trace) EXPECT_NE(t, "f.first");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "f.destroyed"), 3);
}

TEST_F(LifecycleTest, SearchFindsActiveObjectsInSceneThenHierarchyOrder) {
  auto root = Detached("r", "1");
  root->AddChild(Detached("c1", "2"));
  auto hidden = Detached("hidden", "x");
  hidden->SetActive(false);
  root->AddChild(std::move(hidden));
  root->AddChild(Detached("c2", "3"));
  world.AddRoot(std::move(root));
  Scene& second = world.CreateScene("second");
  world.AddRoot(Detached("s", "4"), &second);

  std::vector<Probe*> found;
  world.FindObjectsOfType<Probe>(found);
  std::string order;
  for (auto* p : found) order += p->tag;
  // Tags joined in the order found: r, c1 and c2 of the first scene, then s of the second. The
  // hidden object's x is left out.
  EXPECT_EQ(order, "1234");
  EXPECT_EQ(world.FindObjectOfType<Probe>()->tag, "1");
}

TEST_F(LifecycleTest, QuitReachesEveryCreatedBehaviour) {
  Add(world.CreateObject("a"), "a");
  auto inactive = Detached("b", "b");
  inactive->SetActive(false);
  world.AddRoot(std::move(inactive));
  trace.clear();
  world.Quit();
  // The inactive b was never created, so quitting passes it by.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.quit"}));
}

// Destroys its own object from OnCreate or OnActivate, as a scene placed at the end of a
// frame may (a pickup that is already taken).
class SelfDestroyer : public Probe {
 public:
  bool inCreate = true;
  void OnCreate() override {
    Probe::OnCreate();
    if (inCreate) world().Destroy(&object());
  }
  void OnActivate() override {
    Probe::OnActivate();
    if (!inCreate) world().Destroy(&object());
  }
};

TEST_F(LifecycleTest, ADestroyAskedWhileASceneIsPlacedTakesEffectBeforeTheNextFrame) {
  for (bool inCreate : {true, false}) {
    SCOPED_TRACE(inCreate);
    World w;
    w.clock().physicsStep = 1000;
    bool placed = false;
    // Scene operations place their objects in the end-of-frame phase.
    w.AddHook(Phase::EndOfFrame, [&] {
      // The hook runs at the end of each Step. Without this guard the second Step would place
      // another pickup and its trace could not be empty.
      if (placed) return;
      placed = true;
      auto o = std::make_unique<SceneObject>("pickup");
      auto* p = o->AddComponent<SelfDestroyer>();
      p->tag = "x";
      p->inCreate = inCreate;
      w.AddRoot(std::move(o));
    });
    trace.clear();
    w.Step(0.016);
    // Both variants give the same four entries: a destroy asked in OnCreate does not keep the
    // object from being activated before it goes.
    EXPECT_EQ(trace, (std::vector<std::string>{"x.create", "x.activate", "x.deactivate", "x.destroyed"}));
    trace.clear();
    w.Step(0.016);
    EXPECT_TRUE(trace.empty()) << ::testing::PrintToString(trace);
  }
}

TEST_F(LifecycleTest, OnDestroyedReachesOnlyComponentsThatWereCreated) {
  struct Case {
    const char* name;
    std::function<SceneObject*(World&)> build;  // returns what is destroyed
    std::vector<std::string> destroyed;
  } cases[] = {
      {"NeverActiveRoot",
       [](World& w) {
         auto o = Detached("o", "never");
         o->SetActive(false);
         return w.AddRoot(std::move(o));
       },
       {}},
      {"InactiveChildOfAnActiveObject",
       [](World& w) {
         auto o = Detached("o", "parent");
         auto hidden = Detached("hidden", "child");
         hidden->SetActive(false);
         o->AddChild(std::move(hidden));
         return w.AddRoot(std::move(o));
       },
       {"parent.destroyed"}},
      {"AddedToAnInactiveObject",
       [](World& w) {
         SceneObject* o = w.CreateObject("o");
         o->SetActive(false);
         o->AddComponent<Probe>()->tag = "late";
         return o;
       },
       {}},
      {"ActiveOnceThenHidden",
       [](World& w) {
         SceneObject* o = w.AddRoot(Detached("o", "once"));
         o->SetActive(false);
         return o;
       },
       {"once.destroyed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    SceneObject* o = c.build(w);
    trace.clear();
    w.Destroy(o);
    w.Step(0.016);
    std::vector<std::string> destroyed;
    for (const std::string& t : trace)
      if (t.ends_with(".destroyed")) destroyed.push_back(t);
    EXPECT_EQ(destroyed, c.destroyed);
  }
}

TEST_F(LifecycleTest, DestroyedRootsLeaveTheOthersInSceneOrder) {
  std::vector<SceneObject*> roots;
  for (const char* tag : {"0", "1", "2", "3", "4"}) roots.push_back(world.AddRoot(Detached(tag, tag)));
  world.Destroy(roots[0]);
  world.Destroy(roots[3]);
  world.Step(0.016);
  std::vector<Probe*> found;
  world.FindObjectsOfType(found);
  std::string order;
  for (auto* p : found) order += p->tag;
  // Removing positions 0 and 3 of 0 to 4 leaves 1, 2 and 4, so the last root has moved from index
  // 4 to index 2.
  EXPECT_EQ(order, "124");
  ASSERT_EQ(world.activeScene()->roots().size(), 3u);
  EXPECT_EQ(world.activeScene()->roots()[2]->name(), "4");
}

// Overrides only OnLateFrame: the defaults of the other moments mark them unneeded.
class LateOnly : public Behaviour {
 public:
  std::string tag = "l";
  void OnFirstFrame() override { Trace(tag + ".first"); }
  void OnLateFrame() override { Trace(tag + ".late"); }
};
// Derived from it, adds OnFrame: called every frame although its base class has none.
class LateAndFrame : public LateOnly {
 public:
  void OnFrame() override { Trace(tag + ".frame"); }
};
// Overrides OnFrame but ends it in the base default: leaves the OnFrame list after one call.
class FrameOnce : public Behaviour {
 public:
  std::string tag = "o";
  void OnFrame() override {
    Trace(tag + ".frame");
    Behaviour::OnFrame();
  }
};

TEST_F(LifecycleTest, OnlyTheMomentsAClassOverridesAreCalledAfterItsFirstFrame) {
  world.clock().physicsStep = 0.02f;
  auto* o = world.CreateObject("o");
  Add(o, "a");
  auto* late = o->AddComponent<LateOnly>();
  auto* both = o->AddComponent<LateAndFrame>();
  both->tag = "b";
  o->AddComponent<FrameOnce>();
  Add(o, "z");
  using B = Behaviour;
  // Each frame, every behaviour is in each moment's list until its first call of it.
  const std::vector<std::string> first = {"a.first",   "l.first",  "b.first", "z.first", "a.physics", "z.physics",
                                          "a.frame",   "b.frame",  "o.frame", "z.frame",   "a.late",
                                          "l.late",    "b.late",   "z.late"};
  // The list without the first moments and without o.frame, which FrameOnce has given up.
  const std::vector<std::string> later = {"a.physics", "z.physics", "a.frame", "b.frame", "z.frame",
                                          "a.late",    "l.late",    "b.late",  "z.late"};
  struct Step {
    const char* what;
    std::vector<std::string> trace;
    size_t physics, frame, late;  // behaviours still listed for each moment afterwards
  };
  const Step steps[] = {
      {"first frame", first, 2, 3, 4},
      {"second frame", later, 2, 3, 4},
      {"third frame", later, 2, 3, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    trace.clear();
    world.Step(0.02);
    EXPECT_EQ(trace, s.trace);
    // Of the five behaviours a and z keep physics, a, b and z keep the frame, and a, l, b and z
    // keep late: 2, 3 and 4. Leaving a moment's list does not end the behaviour's activity, so the
    // total stays 5.
    EXPECT_EQ(world.behaviourCount(B::kPhysicsStepCall), s.physics);
    EXPECT_EQ(world.behaviourCount(B::kFrameCall), s.frame);
    EXPECT_EQ(world.behaviourCount(B::kLateFrameCall), s.late);
    EXPECT_EQ(world.behaviourCount(), 5u);
  }

  // Reactivated, a behaviour stays out of the moments it was dropped from, and the others
  // keep their activation order.
  late->set_enabled(false);
  late->set_enabled(true);
  trace.clear();
  world.Step(0.02);
  // l goes from second to last among the late calls, as reactivating puts it at the end of the
  // order. It has no new first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.physics", "z.physics", "a.frame", "b.frame", "z.frame", "a.late",
                                             "b.late", "z.late", "l.late"}));
  EXPECT_EQ(world.behaviourCount(B::kFrameCall), 3u);
  EXPECT_EQ(world.behaviourCount(B::kLateFrameCall), 4u);
}

}  // namespace
}  // namespace rd
