// Declared field ranges as the JSON reading applies them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/codec.h"
#include "platform/json/json.h"

namespace {

using rd::AtLeast;
using rd::Within;

struct Tuning {
  float speed = 1;
  int count = 3;
  glm::vec3 size{1};
  int coins = 0;
  double weight = 2;
  float free = 0;
  template <class F>
  static void Describe(F& f) {
    f.Field(Within("speed", 0.01, 100), &Tuning::speed);
    f.Field(Within("count", 0, 8), &Tuning::count);
    f.Field(Within("size", 0, 50), &Tuning::size);
    f.Field(AtLeast("coins", 0), &Tuning::coins);
    f.Field(Within("weight", -1, 1e300), &Tuning::weight);
    f.Field("free", &Tuning::free);
  }
};

// Ends load (a float end as the float holds it), beyond an end is a fault at the field's path.
TEST(FieldRange, ValuesOutsideTheirRangeAreFaultsAtTheirPath) {
  const struct {
    const char* text;
    const char* path;  // "" when it loads
    const char* message;
  } cases[] = {
      {R"({"speed": 0.01, "count": 0, "size": [0, 0, 0], "coins": 0, "weight": -1})", "", ""},
      {R"({"speed": 100, "count": 8, "size": [50, 50, 50], "coins": 2147483647, "weight": 1e300})", "", ""},
      {R"({"free": -3.4e38})", "", ""},
      {R"({"speed": 0})", "/speed", "must be within [0.01, 100], got 0"},
      {R"({"speed": 1e-30})", "/speed", "must be within [0.01, 100], got 1e-30"},
      {R"({"speed": 100.001})", "/speed", "must be within [0.01, 100], got 100.001"},
      {R"({"count": 9})", "/count", "must be within [0, 8], got 9"},
      {R"({"count": -1})", "/count", "must be within [0, 8], got -1"},
      {R"({"size": [1, -0.5, 1]})", "/size/1", "must be within [0, 50], got -0.5"},
      {R"({"size": [1, 1, 51]})", "/size/2", "must be within [0, 50], got 51"},
      {R"({"coins": -5})", "/coins", "must be at least 0, got -5"},
      {R"({"weight": -1.5})", "/weight", "must be within [-1, 1e+300], got -1.5"},
      // The type's own fault comes first: a range never sees what the field cannot hold.
      {R"({"count": 1.5})", "/count", "expected a 32-bit integer, got 1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Tuning t;
    const rd::json::Result r = rd::json::FromText(c.text, t);
    if (*c.path == '\0') {
      EXPECT_TRUE(r) << r.Describe();
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.message, c.message);
  }
}

// Writing, field lists and every other visitor see only the name.
TEST(FieldRange, ARangedFieldIsWrittenAndListedByItsName) {
  Tuning t;
  t.speed = 0.5f;
  const std::string text = rd::json::ToText(t, rd::json::Style::Compact);
  EXPECT_EQ(text, R"({"speed":0.5,"count":3,"size":[1.0,1.0,1.0],"coins":0,"weight":2.0,"free":0.0})");
  Tuning back;
  EXPECT_TRUE(rd::json::FromText(text, back));
  EXPECT_EQ(back.speed, 0.5f);
  rd::json::detail::FieldNames fields;
  Tuning::Describe(fields);
  EXPECT_THAT(fields.names, testing::ElementsAre("speed", "count", "size", "coins", "weight", "free"));
}

}  // namespace
