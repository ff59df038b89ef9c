/*
 * Checks what Health does with damage: the value it ends at, the events it raises and their order.
 * A table drives one parameterised test that records both events into a single list, so that a
 * death has to come before the change it belongs to. A separate test lets a death handler change
 * the health while the damage is still being applied.
 */
#include "player/health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique and hold no
// spaces or punctuation.
struct HealthCase {
  const char* name;
  float hp;
  bool immune;
  float damage;
  std::vector<std::string> events;  // "die" and "change <hp>", in order
  float after;
};

class HealthTable : public ::testing::TestWithParam<HealthCase> {};

TEST_P(HealthTable, RaisesItsEventsInOrderAndClampsAtZero) {
  const HealthCase& c = GetParam();
  World world;
  auto owner = std::make_unique<SceneObject>("Target");
  auto* health = owner->AddComponent<Health>();
  test::SetField(*health, "_health", c.hp);
  health->SetImmutable(c.immune);
  SceneObject* object = world.AddRoot(std::move(owner));

  std::vector<std::string> events;
  SceneObject* died = nullptr;
  Connection a = health->OnDie.Subscribe([&](SceneObject& o) {
    died = &o;
    events.push_back("die");
  });
  // The cast drops any fraction, so the rows keep to whole hit points.
  Connection b = health->OnHealthChange.Subscribe([&](float hp) { events.push_back("change " + std::to_string(int(hp))); });
  health->ApplyDamage(c.damage);

  EXPECT_EQ(events, c.events);
  EXPECT_FLOAT_EQ(health->HP(), c.after);
  // The object passed to the handler matters just in the rows that expect a death; elsewhere died
  // stays null.
  if (!events.empty() && events.front() == "die") {
    EXPECT_EQ(died, object);
  }
}

// For example 30 - 50 gives -20, which is stored and reported as 0, while 100 - (-10) gives 110,
// above the starting value. The two rows starting at 0 show that a dead object raises its death
// again on each call.
INSTANTIATE_TEST_SUITE_P(
    Cases, HealthTable,
    ::testing::Values(HealthCase{"ImmuneIgnoresDamage", 100, true, 100, {}, 100},
                      HealthCase{"ExactKill", 100, false, 100, {"die", "change 0"}, 0},
                      HealthCase{"OverkillClampedToZero", 30, false, 50, {"die", "change 0"}, 0},
                      HealthCase{"DeadAgainAtZeroEvenWithZeroDamage", 0, false, 0, {"die", "change 0"}, 0},
                      HealthCase{"DeadAgainOnAnyDamage", 0, false, 5, {"die", "change 0"}, 0},
                      HealthCase{"NegativeDamageHealsWithoutLimit", 100, false, -10, {"change 110"}, 110},
                      HealthCase{"PlainHit", 100, false, 40, {"change 60"}, 60}),
    [](const ::testing::TestParamInfo<HealthCase>& info) { return std::string(info.param.name); });

TEST(HealthTest, ADeathHandlerThatHealsIsReadBackBeforeTheChangeEvent) {
  World world;
  auto owner = std::make_unique<SceneObject>("Target");
  auto* health = owner->AddComponent<Health>();
  world.AddRoot(std::move(owner));
  // A value no handler here would report, so a missing change event shows up in the check.
  float reported = -1;
  Connection a = health->OnDie.Subscribe([&](SceneObject&) { health->ApplyDamage(-50); });
  Connection b = health->OnHealthChange.Subscribe([&](float hp) { reported = hp; });
  // The blow must kill for the handler to run, so this relies on a default health of at most 100.
  health->ApplyDamage(100);
  // The inner heal reported 50 first; the outer call reads the healed value again.
  EXPECT_FLOAT_EQ(reported, 50);
  EXPECT_FLOAT_EQ(health->HP(), 50);
}

}  // namespace
}  // namespace rd
