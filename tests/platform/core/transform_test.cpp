#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace rd {
namespace {

::testing::AssertionResult Near(const Vec3& a, const Vec3& b) {
  if (glm::length(a - b) <= 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

struct Chain {
  World world;
  SceneObject* root = world.CreateObject("root");
  SceneObject* mid = world.CreateObject("mid", root);
  SceneObject* leaf = world.CreateObject("leaf", mid);
  SceneObject* other = world.CreateObject("other");
  Chain() {
    root->transform().SetLocalPosition({1, 0, 0});
    mid->transform().SetLocalPosition({0, 2, 0});
    leaf->transform().SetLocalPosition({0, 0, 3});
  }
};

// Each write, however it is made, is seen by the next read of the version and of the world
// values below it; what is not below it keeps its version.
TEST(TransformTest, AWriteChangesTheVersionOfItsTransformAndEverythingBelow) {
  struct Case {
    const char* name;
    void (*write)(Chain&);
    Vec3 leafAfter;
    bool rootChanges, midChanges;
  };
  const Case cases[] = {
      {"root position set", [](Chain& c) { c.root->transform().SetLocalPosition({5, 0, 0}); }, {5, 2, 3}, true, true},
      {"mid position set from itself",
       [](Chain& c) {
         Transform& t = c.mid->transform();
         t.SetLocalPosition(t.localPosition() + Vec3(0, 1, 0));
       },
       {1, 3, 3}, false, true},
      {"mid turned", [](Chain& c) { c.mid->transform().RotateLocal(kUp, 90); }, {4, 2, 0}, false, true},
      {"root scaled", [](Chain& c) { c.root->transform().SetLocalScale(Vec3(2)); }, {1, 4, 6}, true, true},
      {"leaf moved in world", [](Chain& c) { c.leaf->transform().SetPosition({7, 7, 7}); }, {7, 7, 7}, false, false},
      {"mid reparented, local kept", [](Chain& c) { c.mid->SetParent(c.other, false); }, {0, 2, 3}, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c;
    const uint64_t root = c.root->transform().version(), mid = c.mid->transform().version(),
                   leaf = c.leaf->transform().version(), other = c.other->transform().version();
    EXPECT_EQ(c.leaf->transform().version(), leaf) << "a read alone changed the version";
    k.write(c);
    EXPECT_TRUE(Near(c.leaf->transform().position(), k.leafAfter));
    EXPECT_NE(c.leaf->transform().version(), leaf);
    EXPECT_EQ(c.root->transform().version() != root, k.rootChanges);
    EXPECT_EQ(c.mid->transform().version() != mid, k.midChanges);
    EXPECT_EQ(c.other->transform().version(), other);
    const uint64_t settled = c.leaf->transform().version();
    EXPECT_EQ(c.leaf->transform().version(), settled);
  }
}

TEST(TransformTest, VersionsAreNeverZeroAndNeverSharedBetweenTransforms) {
  World world;
  SceneObject* a = world.CreateObject("a");
  SceneObject* b = world.CreateObject("b");
  EXPECT_NE(a->transform().version(), 0u);
  EXPECT_NE(a->transform().version(), b->transform().version());
  // Moving a child to another parent with the same values is still a change for it.
  SceneObject* child = world.CreateObject("child", a);
  const uint64_t before = child->transform().version();
  child->SetParent(b, false);
  EXPECT_NE(child->transform().version(), before);
}

// The cached world values stay what the plain formulas give after every kind of write.
TEST(TransformTest, CachedWorldValuesFollowWritesAnywhereInTheChain) {
  Chain c;
  Transform& leaf = c.leaf->transform();
  (void)leaf.position();  // build the cache
  c.root->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), kUp));
  c.mid->transform().SetLocalScale({1, 1, 2});
  const glm::mat4 expect = glm::translate(glm::mat4(1), Vec3(1, 0, 0)) *
                           glm::mat4_cast(glm::angleAxis(glm::radians(90.f), kUp)) *
                           glm::translate(glm::mat4(1), Vec3(0, 2, 0)) * glm::scale(glm::mat4(1), Vec3(1, 1, 2)) *
                           glm::translate(glm::mat4(1), Vec3(0, 0, 3));
  EXPECT_TRUE(Near(leaf.position(), Vec3(expect[3])));
  EXPECT_TRUE(Near(leaf.lossyScale(), {1, 1, 2}));
  EXPECT_TRUE(Near(leaf.forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(leaf.InverseTransformPoint(leaf.TransformPoint({1, 2, 3})), {1, 2, 3}));
  leaf.SetPosition({0, 0, 0});
  EXPECT_TRUE(Near(leaf.position(), {0, 0, 0}));
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

// What a system draining its queue of watches learns, in order, with nulls skipped.
std::vector<const Transform*> Drain(std::vector<TransformWatch*>& queue) {
  std::vector<const Transform*> seen;
  for (size_t i = 0; i < queue.size(); ++i)
    if (queue[i]) seen.push_back(&queue[i]->Take());
  queue.clear();
  return seen;
}

// A watch is queued once for any number of moves until it is taken, for a move of its own
// transform or of one above it, and never for a move elsewhere or a write of the same value.
TEST(TransformWatchTest, AMoveQueuesTheWatchesAtAndBelowItOnceUntilTaken) {
  struct Case {
    const char* name;
    void (*move)(Chain&);
    bool root, mid, leaf, other;
  };
  const Case cases[] = {
      {"nothing", [](Chain&) {}, false, false, false, false},
      {"the same value written", [](Chain& c) { c.mid->transform().SetLocalPosition({0, 2, 0}); }, false, false, false,
       false},
      {"leaf moved twice", [](Chain& c) {
         c.leaf->transform().SetLocalPosition({1, 1, 1});
         c.leaf->transform().SetLocalScale(Vec3(2));
       },
       false, false, true, false},
      {"mid turned, read, turned again", [](Chain& c) {
         c.mid->transform().RotateLocal(kUp, 10);
         (void)c.leaf->transform().position();  // a reader in between must not lose the next move
         c.mid->transform().RotateLocal(kUp, 10);
       },
       false, true, true, false},
      {"root moved", [](Chain& c) { c.root->transform().SetPosition({3, 3, 3}); }, true, true, true, false},
      {"mid moved under other", [](Chain& c) { c.mid->SetParent(c.other, false); }, false, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c;
    std::vector<TransformWatch*> queue;
    TransformWatch root, mid, leaf, other;
    root.Link(c.root->transform(), queue);
    mid.Link(c.mid->transform(), queue);
    leaf.Link(c.leaf->transform(), queue);
    other.Link(c.other->transform(), queue);
    EXPECT_EQ(Drain(queue).size(), 4u) << "a new transform has never been looked at";
    k.move(c);
    const std::vector<const Transform*> seen = Drain(queue);
    auto count = [&](SceneObject* o) { return std::count(seen.begin(), seen.end(), &o->transform()); };
    EXPECT_EQ(count(c.root), k.root ? 1 : 0);
    EXPECT_EQ(count(c.mid), k.mid ? 1 : 0);
    EXPECT_EQ(count(c.leaf), k.leaf ? 1 : 0);
    EXPECT_EQ(count(c.other), k.other ? 1 : 0);
    // Taken means looked at: the next move is seen again.
    c.leaf->transform().SetLocalPosition({9, 9, 9});
    EXPECT_EQ(Drain(queue), std::vector<const Transform*>{&c.leaf->transform()});
  }
}

// A move queues the watches below it depth first, parents before children, the children as the
// transform lists them (the newest first): the physics sync goes through the bodies in that
// order, and the simulation's results depend on it. A part already marked is stepped over, and
// the walk comes back up through more than one level.
TEST(TransformWatchTest, AMoveQueuesTheWatchesBelowItDepthFirstInOrder) {
  World world;
  SceneObject* root = world.CreateObject("root");
  SceneObject* a = world.CreateObject("a", root);
  SceneObject* a1 = world.CreateObject("a1", a);
  SceneObject* a11 = world.CreateObject("a11", a1);
  SceneObject* a2 = world.CreateObject("a2", a);
  SceneObject* b = world.CreateObject("b", root);  // no watch: marked by its move and left so
  SceneObject* b1 = world.CreateObject("b1", b);
  SceneObject* c = world.CreateObject("c", root);
  SceneObject* c1 = world.CreateObject("c1", c);
  SceneObject* beside = world.CreateObject("beside");
  std::vector<TransformWatch*> queue;
  std::vector<std::unique_ptr<TransformWatch>> watches;
  for (SceneObject* o : {c1, beside, a2, root, a11, c, a, a1}) {  // linked in no particular order
    watches.push_back(std::make_unique<TransformWatch>());
    watches.back()->Link(o->transform(), queue);
  }
  Drain(queue);
  (void)b1->transform().position();
  b->transform().SetLocalPosition({0, 1, 0});
  root->transform().SetLocalPosition({2, 0, 0});
  const std::vector<const Transform*> expected = {&root->transform(), &c->transform(),  &c1->transform(),
                                                  &a->transform(),    &a2->transform(), &a1->transform(),
                                                  &a11->transform()};
  EXPECT_EQ(Drain(queue), expected);
  EXPECT_EQ(b1->transform().position(), Vec3(2, 1, 0)) << "the part stepped over is still marked";
}

// A watch or a transform that goes away while queued leaves a hole, never a dangling entry;
// a watch relinked elsewhere follows its new transform.
TEST(TransformWatchTest, WatchesAndTransformsMayGoWhileQueued) {
  Chain c;
  std::vector<TransformWatch*> queue;
  auto dying = std::make_unique<TransformWatch>();
  TransformWatch onLeaf, moving;
  dying->Link(c.mid->transform(), queue);
  onLeaf.Link(c.leaf->transform(), queue);
  moving.Link(c.root->transform(), queue);
  Drain(queue);
  c.root->transform().SetLocalPosition({0, 5, 0});
  ASSERT_EQ(queue.size(), 3u);
  dying.reset();
  c.world.Destroy(c.leaf);
  c.world.Step(0.02f);
  EXPECT_EQ(onLeaf.transform(), nullptr) << "unlinked by its transform's end";
  moving.Link(c.other->transform(), queue);
  EXPECT_EQ(Drain(queue), std::vector<const Transform*>{&c.other->transform()});
  c.root->transform().SetLocalPosition({0, 6, 0});
  c.other->transform().SetLocalPosition({0, 6, 0});
  EXPECT_EQ(Drain(queue), std::vector<const Transform*>{&c.other->transform()});
}

}  // namespace
}  // namespace rd
