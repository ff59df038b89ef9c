// The shipped props read apart from the player at a glance: no mesh of a breakable crate or
// barrel has (nearly) the hue of the player's body, read from the shipped templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Closer than this (degrees between colours as RGB directions), two colours read as one hue.
constexpr float kApart = 20;

fs::path Content() {
  const char* shipped = std::getenv("RAGDASH_CONTENT");
  return shipped ? fs::path(shipped) : fs::path("content");
}

// Every MeshRenderer colour under `node`.
void Colours(const json& node, std::vector<glm::vec3>& out) {
  if (node.is_object()) {
    if (node.value("type", "") == "MeshRenderer" && node.contains("fields") && node["fields"].contains("color")) {
      const json& c = node["fields"]["color"];
      out.emplace_back(c[0].get<float>(), c[1].get<float>(), c[2].get<float>());
    }
    for (const auto& [key, value] : node.items()) Colours(value, out);
  } else if (node.is_array()) {
    for (const json& v : node) Colours(v, out);
  }
}

std::vector<glm::vec3> TemplateColours(const std::string& name) {
  std::ifstream in(Content() / "templates" / (name + ".json"));
  std::vector<glm::vec3> out;
  Colours(json::parse(in), out);
  return out;
}

float Degrees(glm::vec3 a, glm::vec3 b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

TEST(PropColoursTest, BreakablePropsAreColouredApartFromThePlayer) {
  // The body's colour: the rig's first mesh (pelvis and torso share it).
  const std::vector<glm::vec3> player = TemplateColours("player_rig");
  ASSERT_FALSE(player.empty());
  for (const char* prop : {"crate", "destructible_crate", "crash_crate", "barrel"}) {
    const std::vector<glm::vec3> colours = TemplateColours(prop);
    EXPECT_FALSE(colours.empty()) << prop;
    for (glm::vec3 c : colours)
      EXPECT_GT(Degrees(c, player[0]), kApart) << prop << " has a mesh of the player's hue (" << c.r << ", " << c.g << ", " << c.b << ")";
  }
}

}  // namespace
}  // namespace rd::app
