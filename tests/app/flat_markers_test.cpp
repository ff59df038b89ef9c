// The thin discs and decals drawn on the ground, read from the shipped templates and levels:
// two of them that meet at one spot never put a face at the same height, nor on a floor's
// top, or the depth test picks between them anew each frame and the ground flickers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Less than this apart, faces fight over a pixel's depth at the distances the camera keeps.
constexpr float kApart = 0.001f;

fs::path Content() {
  const char* shipped = std::getenv("RAGDASH_CONTENT");
  return shipped ? fs::path(shipped) : fs::path("content");
}

json Load(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

struct Extent {
  float bottom = 0, top = 0;
};

// Half the height of a primitive mesh at scale 1.
float HalfHeight(const std::string& mesh) {
  if (mesh == "cylinder" || mesh == "capsule") return 1;
  return 0.5f;  // box, sphere
}

// The vertical extent of the mesh of the child named `name` of a template, which stands at 0.
Extent MarkerExtent(const std::string& templ, const std::string& name) {
  const json file = Load(Content() / "templates" / (templ + ".json"));
  const json& root = file["object"];
  for (const json& child : root.value("children", json::array())) {
    if (child.value("name", "") != name) continue;
    const float y = child.contains("position") ? child["position"][1].get<float>() : 0.0f;
    const float sy = child.contains("scale") ? child["scale"][1].get<float>() : 1.0f;
    for (const json& c : child.value("components", json::array())) {
      if (c.value("type", "") != "MeshRenderer") continue;
      const float h = sy * HalfHeight(c["fields"].value("mesh", "box"));
      return {y - h, y + h};
    }
  }
  ADD_FAILURE() << templ << " has no mesh child named " << name;
  return {};
}

struct Marker {
  const char* templ;
  const char* child;
};

const Marker kPad{"sector_start", "Pad"};
const Marker kDashRing{"dash_player", "GroundRing"};
const Marker kSlingRing{"sling_player", "GroundRing"};
const Marker kEnemyRing{"enemy", "TargetRing"};
const Marker kChaserRing{"chaser_enemy", "TargetRing"};
const Marker kExitGlow{"sector_exit", "Glow"};

struct Meeting {
  const char* why;
  Marker lower, upper;
  bool stacked;  // always drawn one over the other: the lower lies wholly below the upper
};

std::string Describe(const Marker& m, const Extent& e) {
  return std::string(m.templ) + "/" + m.child + " [" + std::to_string(e.bottom) + ", " + std::to_string(e.top) + "]";
}

TEST(FlatMarkersTest, MarkersThatMeetAtOneSpotNeverShareAFaceHeight) {
  const Meeting meetings[] = {
      {"the dash player stands on the start of every sector", kPad, kDashRing, true},
      {"the sling player stands on the start of every sector", kPad, kSlingRing, true},
      {"a chaser reaches the player on the start", kPad, kChaserRing, false},
      {"a dash ends on the enemy", kEnemyRing, kDashRing, false},
      {"a dash ends on a chaser", kChaserRing, kDashRing, false},
      {"the sector transition carries the player through the exit", kExitGlow, kDashRing, false},
  };
  for (const Meeting& m : meetings) {
    const Extent lo = MarkerExtent(m.lower.templ, m.lower.child);
    const Extent hi = MarkerExtent(m.upper.templ, m.upper.child);
    SCOPED_TRACE(std::string(m.why) + ": " + Describe(m.lower, lo) + " and " + Describe(m.upper, hi));
    for (float a : {lo.bottom, lo.top}) {
      for (float b : {hi.bottom, hi.top}) EXPECT_GE(std::abs(a - b), kApart) << "faces at " << a << " and " << b;
    }
    if (m.stacked) {
      EXPECT_GE(hi.bottom - lo.top, kApart) << "the two overlap in height";
    }
  }
}

// The tops of the opaque ground and floor boxes of every level, and the levels' markers clear
// them: a marker's face on a floor's top fights it, one below it is hidden.
TEST(FlatMarkersTest, MarkersLieClearlyAboveEveryFloorTheyAreDrawnOn) {
  std::vector<std::pair<std::string, float>> floors;
  std::function<void(const json&, float, const std::string&)> walk = [&](const json& o, float y, const std::string& at) {
    const float oy = y + (o.contains("position") ? o["position"][1].get<float>() : 0.0f);
    const std::string name = o.value("name", "");
    if (name == "Ground" || name == "Floor") {
      const float sy = o.contains("scale") ? o["scale"][1].get<float>() : 1.0f;
      floors.emplace_back(at + "/" + name, oy + sy / 2);
    }
    for (const json& c : o.value("children", json::array())) walk(c, oy, at + "/" + name);
  };
  for (const auto& entry : fs::directory_iterator(Content() / "scenes")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("level_", 0) != 0) continue;
    const json scene = Load(entry.path());
    for (const json& o : scene["objects"]) walk(o, 0, file);
  }
  ASSERT_GE(floors.size(), 9u) << "a ground in every level";
  for (const Marker& m : {kPad, kDashRing, kSlingRing, kEnemyRing, kChaserRing, kExitGlow}) {
    const Extent e = MarkerExtent(m.templ, m.child);
    for (const auto& [where, top] : floors) {
      EXPECT_GE(e.bottom - top, kApart) << Describe(m, e) << " against the top of " << where << " at " << top;
    }
  }
}

}  // namespace
}  // namespace rd::app
