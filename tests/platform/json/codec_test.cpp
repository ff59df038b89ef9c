/*
 * Checks how object references and a custom colour type travel through the JSON codec. The fixture
 * uses one fake scene for both directions: reading hands ids to it through a ReadContext, and
 * writing asks it for ids through a WriteContext, so both work from the same table of object
 * addresses. Later tests give Tint its own Codec and use it as a field and as a list element,
 * where faults must still carry the right path. The last test feeds colour channels too large for
 * a float.
 */
#include "platform/json/codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/json/json.h"

namespace {

// Boss derives from Enemy and Pickup does not, so a Ref<Enemy> can be tried with an exact, a
// derived and an unrelated object.
struct Enemy : rd::Object {};
struct Boss : Enemy {};
struct Pickup : rd::Object {};

// Stands in for a scene being loaded or saved: ids to objects and back.
struct FakeScene : rd::json::ReadContext::Resolver, rd::json::WriteContext::Namer {
  // The transparent std::less<> lets find take a string_view without building a std::string first.
  std::map<std::string, rd::Object*, std::less<>> objects;
  rd::Object* ResolveObject(std::string_view id) override {
    const auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }
  // Searches the table backwards by address. An object that is not in the table has no id, and
  // WritesIdsOrNull expects null for it.
  std::string IdOf(const rd::Object& object) override {
    for (const auto& [id, o] : objects) {
      if (o == &object) return id;
    }
    return "";
  }
};

struct Spawner {
  rd::Ref<Enemy> target;
  rd::Ref<rd::Object> anything;
  std::vector<rd::Ref<Enemy>> wave;
  template <class F>
  static void Describe(F& f) {
    f.Field("target", &Spawner::target);
    f.Field("anything", &Spawner::anything);
    f.Field("wave", &Spawner::wave);
  }
};

class RefCodec : public testing::Test {
 protected:
  // The table holds the addresses of the fixture's own members, so they stay valid for the whole
  // test. The resolver is a separate pointer so that a test can clear it before calling Read.
  RefCodec() {
    scene.objects = {{"grunt", &grunt}, {"boss", &boss}, {"coin", &coin}};
    resolver = &scene;
    write.namer = &scene;
  }

  // Parses first and returns a syntax fault as it is, then decodes with whatever resolver is set
  // at the time of the call.
  rd::json::Result Read(const char* text, Spawner& out) {
    rd::json::Document doc;
    if (rd::json::Result r = rd::json::Parse(text, doc); !r) return r;
    rd::json::ReadContext ctx;
    ctx.resolver = resolver;
    return rd::json::FromJson(doc, out, ctx);
  }

  Enemy grunt;
  Boss boss;
  Pickup coin;
  FakeScene scene;
  rd::json::ReadContext::Resolver* resolver = nullptr;
  rd::json::WriteContext write;
};

TEST_F(RefCodec, ResolvesIdsThroughTheContext) {
  Spawner s;
  // Set beforehand so that the null in the text has to clear a reference that was there.
  s.anything = &grunt;
  const rd::json::Result r =
      Read(R"({"target": "boss", "anything": null, "wave": ["grunt", "boss"]})", s);
  ASSERT_TRUE(r) << r.Describe();
  EXPECT_EQ(s.target.get(), &boss);  // a derived object satisfies a base reference
  EXPECT_FALSE(s.anything);
  ASSERT_EQ(s.wave.size(), 2u);
  EXPECT_EQ(s.wave[0].get(), &grunt);
  EXPECT_EQ(s.wave[1].get(), &boss);
}

TEST_F(RefCodec, BadReferencesNameTheIdAndTheExpectedType) {
  struct Case {
    const char* text;
    const char* path;
    // Fragments are looked for one by one, which leaves the wording between them, such as a
    // qualified type name, open.
    std::vector<const char*> parts;
  };
  const Case cases[] = {
      {R"({"target": "ghost"})", "/target", {"no object with id \"ghost\"", "Enemy"}},
      {R"({"target": "coin"})",
       "/target",
       {"object \"coin\" is a", "Pickup", "expected a", "Enemy"}},
      {R"({"wave": ["grunt", "coin"]})", "/wave/1", {"\"coin\"", "Pickup"}},
      {R"({"target": 3})", "/target", {"expected an object id or null, got 3"}},
      {R"({"anything": {"id": "grunt"}})", "/anything", {"got object"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Spawner s;
    const rd::json::Result r = Read(c.text, s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.path, c.path);
    for (const char* part : c.parts) EXPECT_THAT(r.message, testing::HasSubstr(part));
  }
}

TEST_F(RefCodec, WithoutResolverAnIdIsAnErrorButNullIsFine) {
  // A null needs no lookup and loads without a resolver, while an id cannot be turned into an
  // object and must fail with the id in the message.
  resolver = nullptr;
  Spawner s;
  EXPECT_TRUE(Read(R"({"target": null})", s));
  const rd::json::Result r = Read(R"({"target": "grunt"})", s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.path, "/target");
  EXPECT_THAT(r.message, testing::HasSubstr("\"grunt\""));
}

TEST_F(RefCodec, WritesIdsOrNull) {
  Pickup unnamed;
  Enemy doomed;
  Spawner s;
  s.target = &boss;
  s.anything = &unnamed;
  // Neither unnamed nor doomed is in the scene table, doomed is marked dead as well, and the last
  // entry is empty. They are written as null rather than reported, and the list keeps its three
  // places.
  s.wave = {&grunt, &doomed, nullptr};
  doomed.MarkDead();
  EXPECT_EQ(rd::json::ToJson(s, write).dump(),
            R"({"target":"boss","anything":null,"wave":["grunt",null,null]})");
  EXPECT_EQ(rd::json::ToJson(s).dump(),
            R"({"target":null,"anything":null,"wave":[null,null,null]})");
}

// A type taught to the coding from outside, as the scene loader does for its handles.
struct Tint {
  int r = 0, g = 0, b = 0;
  bool operator==(const Tint&) const = default;
};

}  // namespace

// The specialisation has to be declared before Palette's coding would instantiate Codec<Tint>, and
// outside the unnamed namespace, which is closed and reopened around it.
template <>
struct rd::json::Codec<Tint> {
  static void Write(const Tint& c, Document& out, WriteContext&) {
    // Eight bytes hold the hash sign, six hex digits and the terminator as long as each channel is
    // within 0 to 255: {255, 136, 0} becomes #ff8800.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    out = text;
  }
  static bool Read(const Document& in, Tint& out, ReadContext& ctx) {
    unsigned r = 0, g = 0, b = 0;
    // The string check must come first because get_ref needs the stored type to match. "red" fails
    // at the hash sign, so sscanf converts nothing and the count is not 3. The output is assigned
    // only after this test, so a failed read leaves it alone.
    if (!in.is_string() ||
        std::sscanf(in.get_ref<const std::string&>().c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) {
      return ctx.Fail("expected a colour like \"#ff8800\", " + detail::Found(in));
    }
    out = {int(r), int(g), int(b)};
    return true;
  }
};

namespace {

struct Palette {
  Tint main;
  std::vector<Tint> extra;
  template <class F>
  static void Describe(F& f) {
    f.Field("main", &Palette::main);
    f.Field("extra", &Palette::extra);
  }
};

TEST(CustomCodec, IsUsedInsideRecordsAndListsWithPaths) {
  Palette p;
  p.main = {255, 136, 0};
  p.extra = {{1, 2, 3}};
  const std::string text = rd::json::ToText(p, rd::json::Style::Compact);
  EXPECT_EQ(text, R"({"main":"#ff8800","extra":["#010203"]})");

  Palette back;
  ASSERT_TRUE(rd::json::FromText(text, back));
  EXPECT_EQ(back.main, p.main);
  EXPECT_EQ(back.extra, p.extra);

  // The first element is valid and the second is not; the old list must survive, so the good
  // element may not be stored on its own.
  const rd::json::Result r = rd::json::Overwrite(R"({"extra": ["#000000", "red"]})", back);
  EXPECT_EQ(r.Describe(), "at /extra/1: expected a colour like \"#ff8800\", got string");
  EXPECT_EQ(back.extra, p.extra);
}

}  // namespace

namespace {

// A colour channel beyond float range used to read as infinity.
TEST(ColorCodec, ChannelsMustBeFiniteFloats) {
  // A float ends near 3.4e38, but 1e39 and -1e300 still fit a double. Parsing therefore succeeds
  // and the decoding has to raise the fault, with the channel's index as the path.
  const struct {
    const char* text;
    const char* path;
  } cases[] = {{"[1, 1e39, 0]", "/1"}, {"[0, 0, 0, -1e300]", "/3"}, {"[0, \"x\", 0]", "/1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    rd::json::Document doc;
    ASSERT_TRUE(rd::json::Parse(c.text, doc));
    rd::Color color{};
    rd::json::ReadContext ctx;
    const rd::json::Result r = rd::json::FromJson(doc, color, ctx);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.path, c.path);
  }
}

}  // namespace
