/*
 * Pins down the JSON form of described records: what is written, which spellings are read, and how
 * faults are reported. The record types list their members in Describe, and the same list drives
 * both writing and reading. SaveRecord stands for a nested save file, while Everything has a field
 * for each built-in kind of value, filled by FullRecord with values that differ from the defaults.
 * FromText starts from a default record and Overwrite from the one passed in; the JsonFault
 * fixture runs both on bad input and requires the target to stay as it was.
 */
#include "platform/json/json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace {

struct LevelInfo {
  int levelSceneIndex = 0;
  bool operator==(const LevelInfo&) const = default;
  template <class F>
  static void Describe(F& f) {
    f.Field("levelSceneIndex", &LevelInfo::levelSceneIndex);
  }
};

struct LevelsData {
  bool needShuffle = true;
  // The member names are in mixed case, and the JSON keys given in Describe repeat them exactly. A
  // key that differs in one letter counts as unknown.
  LevelInfo Default;
  std::vector<LevelInfo> LevelInfos;
  bool operator==(const LevelsData&) const = default;
  template <class F>
  static void Describe(F& f) {
    f.Field("needShuffle", &LevelsData::needShuffle);
    f.Field("Default", &LevelsData::Default);
    f.Field("LevelInfos", &LevelsData::LevelInfos);
  }
};

struct SaveRecord {
  int Level = 1;
  int LevelCompletedStep = 0;
  bool VibrationsEnabled = false;
  int Currency = 0;
  LevelsData levelsData;
  void Reset() { *this = SaveRecord{}; }
  bool operator==(const SaveRecord&) const = default;
  template <class F>
  static void Describe(F& f) {
    f.Field("Level", &SaveRecord::Level);
    f.Field("LevelCompletedStep", &SaveRecord::LevelCompletedStep);
    // Registered between two fields on purpose: the writer must pass over the operation without
    // leaving a key or disturbing the order of the fields around it.
    f.Op("Reset", &SaveRecord::Reset);
    f.Field("VibrationsEnabled", &SaveRecord::VibrationsEnabled);
    f.Field("Currency", &SaveRecord::Currency);
    f.Field("levelsData", &SaveRecord::levelsData);
  }
};

// Mood has a signed 8-bit base and a gap between its values, so a number can fit the type and
// still match no enumerator. Plain has no name table and can be read by number only.
enum class Mood : std::int8_t { Calm = 0, Angry = 3 };
enum class Plain { A, B };

}  // namespace

// The names are accepted on reading and listed in fault messages, while writing still gives the
// integer. The specialisation must be seen before Everything's coding uses Mood, so it stands
// between the two unnamed namespaces.
template <>
struct rd::json::EnumNames<Mood> {
  static constexpr std::array<std::pair<Mood, std::string_view>, 2> values{
      {{Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}}};
};

namespace {

// A new built-in type needs a member here, a line in Describe and a value in FullRecord that
// differs from the default. Without the last, the round trip would pass even if the field were
// never written.
struct Everything {
  std::int8_t small = 0;
  std::uint16_t port = 0;
  std::int64_t big = 0;
  std::uint64_t huge = 0;
  float ratio = 0;
  double precise = 0;
  bool flag = false;
  std::string text;
  Mood mood = Mood::Calm;
  Plain plain = Plain::A;
  std::vector<int> ints;
  // A std::vector<bool> hands out proxy objects instead of bool references, so code written for
  // ordinary lists may not fit it.
  std::vector<bool> bools;
  std::vector<std::vector<float>> grid;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 v4{0};
  glm::ivec3 cell{0};
  glm::quat q{1, 0, 0, 0};
  LevelInfo nested;
  bool operator==(const Everything&) const = default;
  template <class F>
  static void Describe(F& f) {
    f.Field("small", &Everything::small);
    f.Field("port", &Everything::port);
    f.Field("big", &Everything::big);
    f.Field("huge", &Everything::huge);
    f.Field("ratio", &Everything::ratio);
    f.Field("precise", &Everything::precise);
    f.Field("flag", &Everything::flag);
    f.Field("text", &Everything::text);
    f.Field("mood", &Everything::mood);
    f.Field("plain", &Everything::plain);
    f.Field("ints", &Everything::ints);
    f.Field("bools", &Everything::bools);
    f.Field("grid", &Everything::grid);
    f.Field("v2", &Everything::v2);
    f.Field("v3", &Everything::v3);
    f.Field("v4", &Everything::v4);
    f.Field("cell", &Everything::cell);
    f.Field("q", &Everything::q);
    f.Field("nested", &Everything::nested);
  }
};

// The integers sit at the ends of their ranges, so a conversion through a narrower or differently
// signed type would show. No field keeps its default, so a field lost on the way shows up in the
// comparison.
Everything FullRecord() {
  Everything e;
  e.small = -128;
  e.port = 65535;
  e.big = std::numeric_limits<std::int64_t>::min();
  e.huge = std::numeric_limits<std::uint64_t>::max();
  e.ratio = 0.1f;
  e.precise = 1.0 / 3.0;
  e.flag = true;
  // Holds a two-byte UTF-8 letter, quotation marks and a newline, so both the non-ASCII path and
  // the escaping are covered.
  e.text = "h\xC3\xA9llo \"quoted\"\n";
  e.mood = Mood::Angry;
  e.plain = Plain::B;
  e.ints = {1, -2, 3};
  e.bools = {true, false, true};
  // The empty inner list must come back as an empty list in its place, and the whole number 3 must
  // remain a float.
  e.grid = {{1.5f}, {}, {-2.25f, 3}};
  e.v2 = {1, 2};
  e.v3 = {1, 2.5f, -3};
  e.v4 = {4, 3, 2, 1};
  e.cell = {-1, 0, 7};
  e.q = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);  // w, x, y, z
  e.nested.levelSceneIndex = 9;
  return e;
}

// The default list is empty, so three entries let a test tell a list that was kept from one that
// was reset.
SaveRecord ThreeLevels() {
  SaveRecord r;
  r.levelsData.LevelInfos = {{1}, {2}, {3}};
  return r;
}

using rd::json::FromText;
using rd::json::Overwrite;
using rd::json::ReadOptions;
using rd::json::Style;
using rd::json::ToText;

TEST(JsonWrite, SaveRecordKeepsDeclarationOrderAndSkipsOps) {
  EXPECT_EQ(ToText(ThreeLevels(), Style::Compact),
            R"({"Level":1,"LevelCompletedStep":0,"VibrationsEnabled":false,"Currency":0,)"
            R"("levelsData":{"needShuffle":true,"Default":{"levelSceneIndex":0},)"
            R"("LevelInfos":[{"levelSceneIndex":1},{"levelSceneIndex":2},)"
            R"({"levelSceneIndex":3}]}})");
}

TEST(JsonWrite, IndentedUsesFourSpacesAndKeepsEmptyListAsArray) {
  EXPECT_EQ(ToText(SaveRecord{}, Style::Indented),
            "{\n"
            "    \"Level\": 1,\n"
            "    \"LevelCompletedStep\": 0,\n"
            "    \"VibrationsEnabled\": false,\n"
            "    \"Currency\": 0,\n"
            "    \"levelsData\": {\n"
            "        \"needShuffle\": true,\n"
            "        \"Default\": {\n"
            "            \"levelSceneIndex\": 0\n"
            "        },\n"
            "        \"LevelInfos\": []\n"
            "    }\n"
            "}");
}

TEST(JsonWrite, ValueShapes) {
  // Going through ToJson gives a tree whose members can be checked one at a time, so a failure
  // names the value instead of showing two long texts.
  const rd::json::Document doc = rd::json::ToJson(FullRecord());
  EXPECT_EQ(doc["ratio"].dump(), "0.1");  // the float's own shortest text, not 0.100000001
  // This is the largest unsigned 64-bit value, which neither a signed integer nor a double could
  // hold exactly.
  EXPECT_EQ(doc["huge"].dump(), "18446744073709551615");
  EXPECT_EQ(doc["mood"].dump(), "3");  // names are for reading; files keep integers
  EXPECT_EQ(doc["bools"].dump(), "[true,false,true]");
  // A whole-valued float keeps its decimal point, so 3 is written as 3.0, and the empty row stays
  // in its place.
  EXPECT_EQ(doc["grid"].dump(), "[[1.5],[],[-2.25,3.0]]");
  EXPECT_EQ(doc["v3"].dump(), "[1.0,2.5,-3.0]");
  EXPECT_EQ(doc["cell"].dump(), "[-1,0,7]");
  EXPECT_EQ(doc["q"].dump(), "[0.5,-0.5,0.5,0.5]");  // x, y, z, w
  EXPECT_EQ(doc["nested"].dump(), R"({"levelSceneIndex":9})");
}

TEST(JsonRoundTrip, EveryBuiltInTypeSurvivesBothStyles) {
  for (Style style : {Style::Compact, Style::Indented}) {
    const std::string text = ToText(FullRecord(), style);
    Everything back;
    const rd::json::Result r = FromText(text, back);
    ASSERT_TRUE(r) << r.Describe();
    EXPECT_EQ(back, FullRecord()) << text;
    // Writing the record that was read must give the same text again, so loading and saving
    // repeatedly does not change a file.
    EXPECT_EQ(ToText(back, style), text);
  }
}

TEST(JsonRead, FromTextStartsFromDefaultsOverwriteFromTheRecord) {
  SaveRecord r = ThreeLevels();
  r.Currency = 50;
  // Overwriting merges at each level of nested records: Currency is not in the text and stays 50,
  // and levelsData keeps its three levels although another of its fields is given.
  ASSERT_TRUE(Overwrite(R"({"Level": 4, "levelsData": {"needShuffle": false}})", r));
  EXPECT_EQ(r.Level, 4);
  EXPECT_EQ(r.Currency, 50);
  EXPECT_FALSE(r.levelsData.needShuffle);
  EXPECT_EQ(r.levelsData.LevelInfos.size(), 3u);

  // The same record now starts from defaults, so Currency returns to 0, needShuffle to true and
  // the list to empty. Only Level differs from a new record.
  ASSERT_TRUE(FromText(R"({"Level": 4})", r));
  SaveRecord expected;
  expected.Level = 4;
  EXPECT_EQ(r, expected);
}

struct Item {
  // These defaults differ from the numbers in Holder's list, so the value of b shows whether an
  // element was newly made or merged into an old one.
  int a = 7;
  int b = 8;
  template <class F>
  static void Describe(F& f) {
    f.Field("a", &Item::a);
    f.Field("b", &Item::b);
  }
};
struct Holder {
  std::vector<Item> items{{1, 1}, {2, 2}, {3, 3}};
  template <class F>
  static void Describe(F& f) {
    f.Field("items", &Holder::items);
  }
};

// The text gives one element with only a. The old first element was {1, 1}, so merging would leave
// b at 1; the expected 8 is Item's own default. The two remaining old elements must be gone.
TEST(JsonRead, ListIsReplacedWholeWithDefaultElements) {
  Holder h;
  ASSERT_TRUE(Overwrite(R"({"items": [{"a": 5}]})", h));
  ASSERT_EQ(h.items.size(), 1u);
  EXPECT_EQ(h.items[0].a, 5);
  EXPECT_EQ(h.items[0].b, 8);
}

TEST(JsonRead, AcceptedSpellings) {
  struct Case {
    const char* text;
    // The lambdas in the table capture nothing and so convert to plain function pointers.
    void (*check)(const Everything&);
  };
  // A number with a fraction part of zero counts as an integer, and an integer is accepted for a
  // float. An enum loads by name or by number. The last text begins with the UTF-8 byte order
  // mark, which must be skipped.
  const Case cases[] = {
      {R"({"small": -128.0})", [](const Everything& e) { EXPECT_EQ(e.small, -128); }},
      {R"({"ratio": 3})", [](const Everything& e) { EXPECT_EQ(e.ratio, 3.0f); }},
      {R"({"big": -9223372036854775808})",
       [](const Everything& e) { EXPECT_EQ(e.big, std::numeric_limits<std::int64_t>::min()); }},
      {R"({"mood": "Angry"})", [](const Everything& e) { EXPECT_EQ(e.mood, Mood::Angry); }},
      {R"({"mood": 3})", [](const Everything& e) { EXPECT_EQ(e.mood, Mood::Angry); }},
      {R"({"plain": 1})", [](const Everything& e) { EXPECT_EQ(e.plain, Plain::B); }},
      {"\xEF\xBB\xBF{\"flag\": true}", [](const Everything& e) { EXPECT_TRUE(e.flag); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new record for each case, so that a value from an earlier text cannot satisfy a later
    // check.
    Everything e;
    const rd::json::Result r = FromText(c.text, e);
    ASSERT_TRUE(r) << r.Describe();
    c.check(e);
  }
}

// The key needShufle is misspelt on purpose. By default it is passed over even inside a nested
// record, while the known Level beside it still loads.
TEST(JsonRead, UnknownKeysAreIgnoredUnlessAskedToFail) {
  const char* text = R"({"Level": 2, "levelsData": {"needShufle": false}, "Future": [1]})";
  SaveRecord r;
  ASSERT_TRUE(Overwrite(text, r));
  EXPECT_EQ(r.Level, 2);

  SaveRecord strict;
  // In strict mode the path ends in the unknown key itself, and the message lists the fields of
  // the record it was found in, not those of the outermost one.
  const rd::json::Result e = Overwrite(R"({"levelsData": {"needShufle": false}})", strict,
                                       ReadOptions{.unknown_keys_are_errors = true});
  ASSERT_FALSE(e);
  EXPECT_EQ(e.path, "/levelsData/needShufle");
  EXPECT_THAT(e.message, testing::HasSubstr("unknown field \"needShufle\""));
  EXPECT_THAT(e.message, testing::HasSubstr("needShuffle, Default, LevelInfos"));
  EXPECT_EQ(strict, SaveRecord{});
}

// A bad document must name where and what, and leave the record exactly as it was, even when
// fields before the fault were valid.
struct Fault {
  const char* text;
  const char* path;
  const char* message;
};

class JsonFault : public testing::Test {
 protected:
  // Runs one bad text through both entry points. The ASSERT leaves only this helper, so the
  // caller's loop goes on to the next fault. T needs to be copyable and comparable, and before
  // should differ from a default record, since otherwise a reset could not be told from no change.
  template <class T>
  void ExpectRejected(const Fault& f, const T& before) {
    SCOPED_TRACE(f.text);
    T record = before;
    const rd::json::Result r = Overwrite(f.text, record);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.path, f.path);
    EXPECT_THAT(r.message, testing::HasSubstr(f.message));
    EXPECT_TRUE(record == before) << "record changed by a rejected document";

    // FromText works from defaults, so a version that reset the target before decoding would leave
    // a default record here instead of the one passed in.
    T fresh = before;
    EXPECT_FALSE(FromText(f.text, fresh));
    EXPECT_TRUE(fresh == before);
  }
};

TEST_F(JsonFault, SaveRecordFaultsNameThePath) {
  // In the first text Level is valid and comes before the bad Currency, so storing fields as they
  // are read would be noticed. 2147483648 and -2147483649 are each one step outside the 32-bit
  // range. The last fault concerns the whole document, so its path is empty.
  const Fault faults[] = {
      {R"({"Level": 7, "Currency": "lots"})", "/Currency", "expected a 32-bit integer, got string"},
      {R"({"Level": 1.5})", "/Level", "expected a 32-bit integer, got 1.5"},
      {R"({"Level": 2147483648})", "/Level", "got 2147483648"},
      {R"({"Level": -2147483649})", "/Level", "got -2147483649"},
      {R"({"Level": null})", "/Level", "got null"},
      {R"({"VibrationsEnabled": 1})", "/VibrationsEnabled", "expected true or false, got 1"},
      {R"({"levelsData": []})", "/levelsData", "expected an object, got array"},
      {R"({"levelsData": {"LevelInfos": {}}})", "/levelsData/LevelInfos",
       "expected an array, got object"},
      {R"({"levelsData": {"needShuffle": false, "LevelInfos": [{"levelSceneIndex": 1},
           {"levelSceneIndex": 2}, {"levelSceneIndex": "3"}]}})",
       "/levelsData/LevelInfos/2/levelSceneIndex", "expected a 32-bit integer, got string"},
      {R"([1, 2])", "", "expected an object, got array"},
  };
  for (const Fault& f : faults) ExpectRejected(f, ThreeLevels());
}

TEST_F(JsonFault, ValueFaultsNameThePath) {
  // The type's range is checked before the enumerators: 300 does not fit Mood's 8-bit base and is
  // reported as a bad integer, while -128 fits but names no value. Faults inside lists and vectors
  // carry the element's index, but a wrong number of elements is reported at the vector itself.
  const Fault faults[] = {
      {R"({"small": 128})", "/small", "expected an 8-bit integer, got 128"},
      {R"({"port": -1})", "/port", "expected an unsigned 16-bit integer, got -1"},
      {R"({"huge": -1})", "/huge", "expected an unsigned 64-bit integer"},
      {R"({"big": 9223372036854775808})", "/big", "expected a 64-bit integer"},
      {R"({"ratio": 1e39})", "/ratio", "out of range"},
      {R"({"precise": "1"})", "/precise", "expected a number, got string"},
      {R"({"text": 5})", "/text", "expected a string, got 5"},
      {R"({"mood": "Furious"})", "/mood", "unknown name \"Furious\", expected one of Calm, Angry"},
      {R"({"mood": 300})", "/mood", "expected an 8-bit integer, got 300"},
      // Numbers in range that no enumerator has: code switching over the enum has no case.
      {R"({"mood": 1})", "/mood", "expected one of the values of (anonymous namespace)::Mood: 0 (Calm), 3 (Angry); got 1"},
      {R"({"mood": -128})", "/mood", "got -128"},
      {R"({"plain": 2})", "/plain", "expected one of the values of (anonymous namespace)::Plain: 0, 1; got 2"},
      {R"({"plain": -1})", "/plain", "got -1"},
      {R"({"plain": 2147483647})", "/plain", "got 2147483647"},
      {R"({"plain": "B"})", "/plain", "got string"},
      {R"({"ints": [1, 2, 3.5]})", "/ints/2", "got 3.5"},
      {R"({"grid": [[1], [2, "x"]]})", "/grid/1/1", "expected a number, got string"},
      {R"({"v3": [1, 2]})", "/v3", "expected an array of 3 numbers, got an array of 2"},
      {R"({"v3": [1, "2", 3]})", "/v3/1", "expected a number, got string"},
      {R"({"cell": [1, 2, 3.5]})", "/cell/2", "expected a 32-bit integer"},
      {R"({"q": {"w": 1}})", "/q", "expected an array of 4 numbers, got object"},
      {R"({"nested": {"levelSceneIndex": true}})", "/nested/levelSceneIndex", "got boolean"},
  };
  for (const Fault& f : faults) ExpectRejected(f, FullRecord());
}

TEST_F(JsonFault, MalformedTextGivesLineAndColumn) {
  // Syntax faults belong to no field, so the path is empty and the message gives the place. In the
  // first text the second line has two spaces, a ten-character key with its quotes, a colon and a
  // space, which puts the stray brace in column 15.
  const Fault faults[] = {
      {"{\"Level\": 3,\n  \"Currency\": }", "", "line 2, column 15"},
      {"", "", "malformed JSON"},
      {"{\"Level\": 3} trailing", "", "malformed JSON"},
      {"{\"Level\": 3 // no comments\n}", "", "malformed JSON"},
  };
  for (const Fault& f : faults) ExpectRejected(f, ThreeLevels());
}

TEST(JsonResult, DescribeReadsAsOneLine) {
  SaveRecord r;
  EXPECT_EQ(Overwrite(R"({"Level": "x"})", r).Describe(),
            "at /Level: expected a 32-bit integer, got string");
  // With an empty path the "at" part is left out, and the line begins with the message itself.
  EXPECT_EQ(Overwrite("[]", r).Describe(), "expected an object, got array");
}

}  // namespace
