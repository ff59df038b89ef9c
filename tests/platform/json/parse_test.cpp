/*
 * Tests the parsing step that turns text into a Document, before any record is decoded. Syntax
 * errors, number overflow, repeated keys and excessive nesting must come back as a Result with a
 * source and, where a value is to blame, a path. Options set the source name, the depth limit and
 * what happens to duplicate keys. The last test checks that FromText and Overwrite pass these
 * options on and leave the record alone when parsing fails.
 */
#include "platform/json/parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/json.h"

namespace {

using rd::json::Document;
using rd::json::DuplicateKeys;
using rd::json::ParseOptions;
using rd::json::Result;
using testing::HasSubstr;
using testing::Not;

// Wraps the inner text in the given number of arrays, so two levels give [[0]].
std::string Nested(int levels, const std::string& inner = "0") {
  return std::string(static_cast<size_t>(levels), '[') + inner + std::string(static_cast<size_t>(levels), ']');
}

ParseOptions From(const char* source) {
  ParseOptions o;
  o.source = source;
  return o;
}

struct Bad {
  // A std::string because the deeply nested texts are built at run time and need an owner.
  std::string text;
  const char* path;
  const char* message;
};

// Every kind of fault the library can raise is a Result naming the source; value faults also
// name the path. The document passed in is never touched.
TEST(JsonParse, FaultsComeBackAsResultsWithSourceAndPath) {
  // The overflow is reported at column 16, the closing bracket after 1e400, because the scanner
  // has to read one character further to know that the number has ended. Paths are JSON Pointers,
  // so within a key ~ is written ~0 and / is written ~1, and b~/c becomes b~0~1c.
  const Bad cases[] = {
      {R"({"a": [1, 1e400]})", "/a/1", "number overflow parsing '1e400' at line 1, column 16"},
      {R"({"a": {"b~/c": -1e400}})", "/a/b~0~1c", "number overflow"},
      {"1e400", "", "number overflow"},
      {R"({"a": 1, "b": 2, "a": 3})", "/a", "duplicate key \"a\""},
      {R"([{"x": {"k": 1, "k": 1}}])", "/0/x/k", "duplicate key \"k\""},
      {Nested(257), "/0/0/0", "nested deeper than 256 arrays and objects"},
      {Nested(100000), "/0/0/0", "nested deeper than 256"},
      {"{\"a\":\n  }", "", "malformed JSON: parse error at line 2, column 3"},
      {"", "", "malformed JSON"},
      {"\x89PNG\r\n\x1a\n\0\0", "", "malformed JSON"},
      {"{\"a\": \"\xff\"}", "", "malformed JSON"},
      {"[1] [2]", "", "malformed JSON"},
  };
  for (const Bad& c : cases) {
    // Cut to 60 characters so that a failure in the case with 100000 brackets stays readable.
    SCOPED_TRACE(c.text.substr(0, 60));
    // Starts with content, so clearing or partly filling the document on failure would be seen.
    Document doc = {{"kept", true}};
    const Result r = rd::json::Parse(c.text, doc, From("scenes/x.json"));
    ASSERT_FALSE(r);
    // Only the start is compared because the path of a depth fault has hundreds of segments. An
    // empty prefix matches any path, so the cases without one get an exact check below.
    EXPECT_THAT(r.path, testing::StartsWith(c.path));
    if (std::string(c.path).empty()) {
      EXPECT_EQ(r.path, "");
    }
    EXPECT_THAT(r.message, HasSubstr(c.message));
    EXPECT_THAT(r.message, Not(HasSubstr("malformed JSON: malformed JSON")));
    EXPECT_THAT(r.message, Not(HasSubstr("[json.exception")));
    EXPECT_EQ(r.source, "scenes/x.json");
    EXPECT_THAT(r.Describe(), testing::StartsWith("scenes/x.json: "));
    EXPECT_EQ(doc, (Document{{"kept", true}}));
  }
}

TEST(JsonParse, DepthLimitCountsArraysAndObjectsAndCanBeSet) {
  Document doc;
  EXPECT_TRUE(rd::json::Parse(Nested(256), doc));
  std::string objects;
  // 255 objects around one empty array make exactly 256 levels, which still parses. One more
  // object around them makes 257 and must fail.
  for (int i = 0; i < 255; ++i) objects += "{\"c\":";
  objects += "[]" + std::string(255, '}');
  EXPECT_TRUE(rd::json::Parse(objects, doc));
  EXPECT_FALSE(rd::json::Parse("{\"c\":" + objects + "}", doc));

  ParseOptions shallow;
  // With a limit of two, the object and its array are accepted. The object inside the array would
  // be the third level, so the fault is at its place, /a/0.
  shallow.max_depth = 2;
  EXPECT_TRUE(rd::json::Parse(R"({"a": [1]})", doc, shallow));
  const Result r = rd::json::Parse(R"({"a": [{"b": 1}]})", doc, shallow);
  EXPECT_EQ(r.path, "/a/0");
}

TEST(JsonParse, LastWinsKeepsTheFirstPlaceTakesTheLastValueAndWarns) {
  std::vector<std::string> warnings;
  ParseOptions o = From("save_data.json");
  o.duplicate_keys = DuplicateKeys::LastWins;
  o.warnings = &warnings;
  Document doc;
  // Level stays ahead of Currency although its final value 9 comes after it in the text. The
  // repeated x replaces its whole list, so [1] and [2] are not joined.
  ASSERT_TRUE(rd::json::Parse(R"({"Level": 2, "Currency": 5, "Level": 9, "d": {"x": [1], "x": [2]}})", doc, o));
  EXPECT_EQ(doc.dump(), R"({"Level":9,"Currency":5,"d":{"x":[2]}})");
  EXPECT_THAT(warnings, testing::ElementsAre(
                            "save_data.json: at /Level: duplicate key \"Level\"; the last value is used",
                            "save_data.json: at /d/x: duplicate key \"x\"; the last value is used"));
  // The same key in different objects is no duplicate.
  warnings.clear();
  ASSERT_TRUE(rd::json::Parse(R"([{"a": 1}, {"a": 2, "b": {"a": 3}}])", doc, o));
  EXPECT_TRUE(warnings.empty());
}

TEST(JsonParse, BuildsTheSameTreeAsTheLibrary) {
  const char* text = R"({"z": [1, -2, 3.5, 18446744073709551615, "s", true, null, [], {}],
                         "a": {"nested": [[1, 2], {"k": "v"}]}, "e": ""})";
  Document doc;
  ASSERT_TRUE(rd::json::Parse(text, doc));
  EXPECT_EQ(doc, Document::parse(text));
  EXPECT_EQ(doc.begin().key(), "z");  // key order kept
}

// Decoding faults after a good parse carry the source too.
struct Rec {
  int n = 0;
  bool operator==(const Rec&) const = default;
  template <class F>
  static void Describe(F& f) {
    f.Field("n", &Rec::n);
  }
};

TEST(JsonParse, RecordReadersPassTheSourceAndLimits) {
  Rec r;
  // The empty braces leave the read options at their defaults; the parse options follow them.
  EXPECT_EQ(rd::json::FromText(R"({"n": "x"})", r, {}, From("a.json")).Describe(),
            "a.json: at /n: expected a 32-bit integer, got string");
  EXPECT_EQ(rd::json::Overwrite(R"({"n": 1e400})", r, {}, From("a.json")).path, "/n");
  // Without options a repeated key is a fault. None of the three failed reads may have changed the
  // record, which the next check confirms.
  EXPECT_FALSE(rd::json::FromText(R"({"n": 1, "n": 2})", r));
  EXPECT_EQ(r, Rec{});
}

}  // namespace
