// The level scenes built around hazards, patrols and the sling hold what they are built
// around, and breakable props appear in at least three of them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "enemies/aggro_behaviour.h"
#include "enemies/crash_crate.h"
#include "enemies/destructible.h"
#include "enemies/field_of_view.h"
#include "enemies/patrol_behaviour.h"
#include "enemies/patrol_rotate_behaviour.h"
#include "enemies/points_laser.h"
#include "enemies/trap.h"
#include "platform/core/world.h"
#include "platform/scene/content.h"
#include "player/sling_behaviour.h"
#include "tests/enemies/content_types.h"

namespace rd {
namespace {

// Totals for one scene. A trap is counted once in traps and again under each kind it fits, so the
// kinds can add up to more than traps.
struct Census {
  int traps = 0, movingTraps = 0, spinningTraps = 0, blinkingTraps = 0, lasers = 0;
  int cones = 0, patrols = 0, turners = 0, chasers = 0, slings = 0, props = 0;
};

// The component type is deduced from the vector passed in. Inactive objects are included, so parts
// of a level that start switched off are counted too.
template <class T>
void Collect(const SceneObject& o, std::vector<T*>& out) {
  o.GetComponentsInChildren(out, /*includeInactive=*/true);
}

// Reads the loaded objects root by root without running a frame, so the figures describe the level
// as it is stored.
Census Count(const LoadedScene& scene) {
  Census c;
  for (const auto& root : scene.roots) {
    std::vector<Trap*> traps;
    Collect(*root, traps);
    for (Trap* t : traps) {
      ++c.traps;
      // Each condition adds 0 or 1. Both halves must hold: a trap with moves enabled but no
      // target, or rotations enabled around a zero axis, is not counted as moving or spinning.
      c.movingTraps += t->_enableMoves && t->_moveToTarget;
      c.spinningTraps += t->_enableRotations && t->_rotationAxis != Vec3(0);
      c.blinkingTraps += t->_enableActivation;
    }
    std::vector<PointsLaser*> lasers;
    Collect(*root, lasers);
    c.lasers += static_cast<int>(lasers.size());
    std::vector<FieldOfView*> cones;
    Collect(*root, cones);
    c.cones += static_cast<int>(cones.size());
    std::vector<PatrolBehaviour*> patrols;
    Collect(*root, patrols);
    c.patrols += static_cast<int>(patrols.size());
    std::vector<PatrolRotateBehaviour*> turners;
    Collect(*root, turners);
    c.turners += static_cast<int>(turners.size());
    std::vector<AggroBehaviour*> chasers;
    Collect(*root, chasers);
    c.chasers += static_cast<int>(chasers.size());
    std::vector<SlingBehaviour*> slings;
    Collect(*root, slings);
    c.slings += static_cast<int>(slings.size());
    std::vector<Destructible*> props;
    Collect(*root, props);
    std::vector<CrashCrate*> crates;
    Collect(*root, crates);
    // Two component types count as props, and an object carrying both would count twice. That does
    // no harm, as the test only asks whether the sum is above 0.
    c.props += static_cast<int>(props.size() + crates.size());
  }
  return c;
}

TEST(LevelContentTest, EachNewLevelHoldsWhatItIsBuiltAround) {
  test::RegisterContentTypes();
  World world;
  Content& content = world.Service<Content>();
  const char* folder = std::getenv("RAGDASH_CONTENT");
  // There is no default folder here, so without the variable the test stops at this line.
  ASSERT_NE(folder, nullptr);
  content.SetFolder(folder);

  auto load = [&](const std::string& name) {
    const int index = content.BuildIndexOf(name);
    // An EXPECT, because the ASSERT macros return void and cannot be used in a lambda that returns
    // a Census.
    EXPECT_GE(index, 0) << name << " is in the build list";
    return Count(*content.LoadScene(index));
  };
  const Census patrols = load("Level6");
  EXPECT_GE(patrols.patrols, 3);
  EXPECT_GE(patrols.turners, 1);
  EXPECT_GE(patrols.chasers, 2);

  const Census traps = load("Level7");
  EXPECT_GE(traps.movingTraps, 2);
  EXPECT_GE(traps.spinningTraps, 2);
  EXPECT_GE(traps.blinkingTraps, 2);
  EXPECT_GE(traps.lasers, 2);

  const Census cones = load("Level8");
  EXPECT_GE(cones.cones, 3);

  const Census sling = load("Level9");
  // Exactly one sling, where the other levels are held only to a minimum.
  EXPECT_EQ(sling.slings, 1);

  int withProps = 0;
  // Adds one for each level with at least one prop, however many it has, so one of the four may
  // have none.
  for (const Census* c : {&patrols, &traps, &cones, &sling}) withProps += c->props > 0;
  EXPECT_GE(withProps, 3);
}

}  // namespace
}  // namespace rd
