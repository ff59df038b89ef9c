#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/world.h"

namespace rd {
namespace {

struct Hittable {  // an interface that is not a component
  virtual ~Hittable() = default;
  virtual int Hit() = 0;
};
struct Base : Behaviour {};
struct Derived : Base {};
struct Plain : Component {};
struct Target : Behaviour, Hittable {
  int Hit() override { return 7; }
};

// Lookups answer per class once and then reuse the answer; every order of first questions
// must give what a dynamic_cast gives, also for a class asked about after its base or its
// derived class.
TEST(ComponentSearchTest, TypedLookupsAgreeWithTheClassHierarchyWhateverIsAskedFirst) {
  struct Case {
    const char* what;
    bool derivedFirst;  // ask for Derived before Base
  };
  for (const Case& k : {Case{"base asked first", false}, Case{"derived asked first", true}}) {
    SCOPED_TRACE(k.what);
    World world;
    SceneObject* onlyBase = world.CreateObject("onlyBase");
    onlyBase->AddComponent<Plain>();
    Base* base = onlyBase->AddComponent<Base>();
    SceneObject* withDerived = world.CreateObject("withDerived");
    Derived* derived = withDerived->AddComponent<Derived>();
    for (int round = 0; round < 2; ++round) {  // the second round reads the kept answers
      if (k.derivedFirst) {
        EXPECT_EQ(onlyBase->GetComponent<Derived>(), nullptr);
        EXPECT_EQ(withDerived->GetComponent<Derived>(), derived);
      }
      EXPECT_EQ(onlyBase->GetComponent<Base>(), base);
      EXPECT_EQ(withDerived->GetComponent<Base>(), derived);
      EXPECT_EQ(onlyBase->GetComponent<Derived>(), nullptr);
      EXPECT_EQ(withDerived->GetComponent<Derived>(), derived);
      EXPECT_EQ(onlyBase->GetComponent<Behaviour>(), base);
      EXPECT_EQ(onlyBase->GetComponent<Component>(), &onlyBase->transform());
      EXPECT_EQ(onlyBase->GetComponent<Transform>(), &onlyBase->transform());
      EXPECT_EQ(withDerived->GetComponent<Plain>(), nullptr);
    }
  }
}

template <int N>
struct Numbered : Behaviour {};

// More searched types than the kept answers have room for: the later ones are answered
// without being kept, and none is mistaken for another.
TEST(ComponentSearchTest, ManySearchedTypesEachFindOnlyTheirOwnClass) {
  constexpr int kTypes = 150;
  World world;
  SceneObject* o = world.CreateObject("numbered");
  [&]<int... N>(std::integer_sequence<int, N...>) {
    auto* a = o->AddComponent<Numbered<3>>();
    auto* b = o->AddComponent<Numbered<kTypes - 2>>();
    for (int round = 0; round < 2; ++round) {
      int found = 0;
      ((found += o->GetComponent<Numbered<N>>() != nullptr), ...);
      EXPECT_EQ(found, 2);
      EXPECT_EQ(o->GetComponent<Numbered<3>>(), a);
      EXPECT_EQ(o->GetComponent<Numbered<kTypes - 2>>(), b);
    }
  }(std::make_integer_sequence<int, kTypes>{});
}

TEST(ComponentSearchTest, SearchesBelowAndAcrossTheWorldFindEveryMatchInOrder) {
  World world;
  SceneObject* root = world.CreateObject("root");
  Base* a = root->AddComponent<Base>();
  SceneObject* child = world.CreateObject("child", root);
  child->AddComponent<Plain>();
  Derived* b = child->AddComponent<Derived>();
  Target* t = world.CreateObject("target", child)->AddComponent<Target>();

  std::vector<Base*> below;
  root->GetComponentsInChildren(below);
  EXPECT_EQ(below, (std::vector<Base*>{a, b}));
  std::vector<Behaviour*> all;
  world.FindObjectsOfType(all);
  EXPECT_EQ(all, (std::vector<Behaviour*>{a, b, t}));
  EXPECT_EQ(b->GetComponent<Derived>(), b);
  EXPECT_EQ(child->GetComponentInParent<Base>(), b);
  Hittable* h = root->GetComponentInChildren<Hittable>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Hit(), 7);
  EXPECT_EQ(root->GetComponent<Hittable>(), nullptr);
}

}  // namespace
}  // namespace rd
