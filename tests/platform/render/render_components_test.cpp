/*
 * Tests the mesh, line and particle components both as a scene file describes them and as code
 * drives them. The file tests write JSON through the fixture, load it and read the fields back, or
 * look for the path of the bad field in the load error. The others build objects straight in the
 * fixture's world and check colour overrides, instantiation and line positions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"
#include "tests/platform/render/scene_file_fixture.h"

namespace rd {
namespace {

// The component types must be registered before a scene names them. The constructor runs for each
// test against the one global registry, so registering the same types again has to be harmless.
class RenderComponentsTest : public test::SceneFileFixture {
 public:
  RenderComponentsTest() {
    RegisterRenderTypes(TypeRegistry::Global());
    RegisterUiTypes(TypeRegistry::Global());
  }
};

TEST_F(RenderComponentsTest, SceneFileFieldsAndTheirDefaults) {
  // The numbers and flags checked on Crate differ from the defaults checked on Plain, so a field
  // that was skipped in loading cannot pass by luck.
  Scene& s = Load(R"([
    {"name": "Crate", "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "capsule", "color": [1, 0, 0, 1], "castShadows": false, "unlit": true}},
      {"type": "LineRenderer", "fields": {"positions": [[0, 0, 0], [1, 2, 3]], "width": 0.2, "useWorldSpace": false}},
      {"type": "ParticleEffect", "fields": {"count": 40, "lifetime": 1.5, "speed": 5, "spread": 90, "size": 0.3,
                                            "startColor": [1, 1, 0, 1], "endColor": [1, 0, 0, 0], "gravity": 0.5}}]},
    {"name": "Plain", "components": [{"type": "MeshRenderer"}, {"type": "LineRenderer"}, {"type": "ParticleEffect"}]}
  ])");
  SceneObject& crate = *s.roots()[0];
  auto* mr = crate.GetComponent<MeshRenderer>();
  EXPECT_EQ(mr->mesh, MeshKind::Capsule);
  EXPECT_EQ(mr->color, (Color{1, 0, 0, 1}));
  EXPECT_FALSE(mr->castShadows);
  EXPECT_TRUE(mr->unlit);
  auto* line = crate.GetComponent<LineRenderer>();
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(line->width, 0.2f);
  EXPECT_FALSE(line->useWorldSpace);
  auto* fx = crate.GetComponent<ParticleEffect>();
  EXPECT_EQ(fx->count, 40);
  EXPECT_FLOAT_EQ(fx->spread, 90);
  EXPECT_EQ(fx->endColor, (Color{1, 0, 0, 0}));
  EXPECT_FLOAT_EQ(fx->gravity, 0.5f);

  SceneObject& plain = *s.roots()[1];
  // The same three pointers now move to the second object, whose components have no fields block
  // at all.
  mr = plain.GetComponent<MeshRenderer>();
  EXPECT_EQ(mr->mesh, MeshKind::Box);
  EXPECT_TRUE(mr->castShadows);
  EXPECT_FALSE(mr->unlit);
  line = plain.GetComponent<LineRenderer>();
  EXPECT_FLOAT_EQ(line->width, 0.05f);
  EXPECT_TRUE(line->useWorldSpace);
  fx = plain.GetComponent<ParticleEffect>();
  EXPECT_EQ(fx->count, 16);
  EXPECT_FLOAT_EQ(fx->lifetime, 0.6f);
  EXPECT_FLOAT_EQ(fx->speed, 3);
  EXPECT_FLOAT_EQ(fx->spread, 180);
  EXPECT_FLOAT_EQ(fx->size, 0.1f);
  EXPECT_FLOAT_EQ(fx->gravity, 1);
  EXPECT_FALSE(fx->playOnAwake);
}

TEST_F(RenderComponentsTest, BadFieldsFailTheLoadWithTheirPath) {
  // A misspelt key such as "colour" must fail like a bad value does, not be ignored. For a list,
  // the path goes down to the element: positions/0 is a point with two numbers where three are
  // needed.
  struct Case {
    const char* component;
    const char* expected;
  } cases[] = {
      {R"({"type": "MeshRenderer", "fields": {"mesh": "teapot"}})", "/objects/0/components/0/fields/mesh"},
      {R"({"type": "MeshRenderer", "fields": {"color": [1, 0]}})", "/objects/0/components/0/fields/color"},
      {R"({"type": "MeshRenderer", "fields": {"colour": [1, 0, 0, 1]}})", "/objects/0/components/0/fields/colour"},
      {R"({"type": "LineRenderer", "fields": {"positions": [[0, 0]]}})", "/objects/0/components/0/fields/positions/0"},
      {R"({"type": "ParticleEffect", "fields": {"count": "many"}})", "/objects/0/components/0/fields/count"},
  };
  for (const Case& c : cases) {
    // Wraps the component as the only one of the only object, which is why each expected path
    // starts at objects/0/components/0.
    std::string error = LoadError(std::string(R"([{"name": "X", "components": [)") + c.component + "]}]");
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.component << "\n  gave: " << error;
  }
}

TEST_F(RenderComponentsTest, ColorOverrideWinsUntilClearedAndOnlyUnderItsPropertyName) {
  auto* mr = world.CreateObject("body")->AddComponent<MeshRenderer>();
  mr->color = {0, 0, 1, 1};
  EXPECT_EQ(mr->drawnColor(), (Color{0, 0, 1, 1}));
  ASSERT_TRUE(mr->SetColorOverride("_Color", {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(mr->drawnColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(mr->color, (Color{0, 0, 1, 1}));  // the material keeps its own colour
  {
    // The capture must exist before the call whose error it looks for.
    log::LogCapture capture;
    EXPECT_FALSE(mr->SetColorOverride("_Tint", {1, 0, 0, 1}));
    EXPECT_TRUE(capture.ErrorContains("_Tint"));
  }
  // The refused name leaves the earlier override in force rather than clearing it.
  EXPECT_EQ(mr->drawnColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  mr->ClearColorOverride();
  EXPECT_EQ(mr->drawnColor(), (Color{0, 0, 1, 1}));
}

TEST_F(RenderComponentsTest, InstantiatedRendererKeepsItsFieldsButNotTheSourcesOverride) {
  SceneObject* source = world.CreateObject("enemy");
  auto* mr = source->AddComponent<MeshRenderer>();
  mr->mesh = MeshKind::Sphere;
  mr->color = {1, 0, 0, 1};
  mr->SetColorOverride("_Color", {0.5f, 0.5f, 0.5f, 1});
  auto* copy = world.Instantiate(*source)->GetComponent<MeshRenderer>();
  EXPECT_EQ(copy->mesh, MeshKind::Sphere);
  // Red is the source's own colour. Grey here would mean that the override had been copied along
  // with the fields.
  EXPECT_EQ(copy->drawnColor(), (Color{1, 0, 0, 1}));
}

TEST_F(RenderComponentsTest, LinePositionsInWorldOrLocalSpace) {
  SceneObject* o = world.CreateObject("laser");
  o->transform().SetLocalPosition({10, 0, 0});
  auto* line = o->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  // Points added by growing the count start at zero.
  EXPECT_EQ(line->GetPosition(1), Vec3(0));
  line->SetPosition(1, {0, 0, 5});
  EXPECT_EQ(line->WorldPosition(1), Vec3(0, 0, 5));
  line->useWorldSpace = false;
  // The stored point is still (0, 0, 5). Only its reading changes: as a local point it is offset
  // by the object's position, 10 + 0 along x.
  EXPECT_EQ(line->WorldPosition(1), Vec3(10, 0, 5));
  // A negative count is taken as zero.
  line->SetPositionCount(-3);
  EXPECT_EQ(line->positionCount(), 0);
  const Vec3 points[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  // Sets the count as well as the points, so the line goes from 0 to 3 without a call to
  // SetPositionCount.
  line->SetPositions(points);
  EXPECT_EQ(line->positionCount(), 3);
}

}  // namespace
}  // namespace rd
