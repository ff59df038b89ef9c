// The fmt + strtod fallback holds to the standard library's float conversions, which a
// desktop build has: what the engine writes and reads must not change with the library.
#include "platform/core/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace rd::text {
namespace {

TEST(FloatText, FallbackWritesTheShortestTextThatReadsBack) {
  // The values round-trip through both; the texts agree where both pick plain digits.
  for (float v : {0.0f, 1.0f, -2.5f, 0.1f, 1.0f / 3.0f, 3.4028235e38f, 1e-30f, 123456.789f}) {
    char ours[64], std_text[64];
    const auto a = fallback::ToChars(std::begin(ours), std::end(ours), v);
    const auto b = std::to_chars(std::begin(std_text), std::end(std_text), v);
    ASSERT_EQ(a.ec, std::errc()) << v;
    float back = 0;
    ASSERT_EQ(std::from_chars(ours, a.ptr, back).ec, std::errc()) << std::string(ours, a.ptr);
    EXPECT_EQ(back, v) << std::string(ours, a.ptr);
    // Shortest means as many significant digits as the standard library's text has.
    auto digits = [](const char* f, const char* l) {
      std::string s(f, l);
      s = s.substr(0, s.find('e'));
      int n = 0;
      bool lead = true;
      for (char c : s) {
        if (c < '0' || c > '9') continue;
        if (lead && c == '0') continue;
        lead = false;
        ++n;
      }
      return n;
    };
    EXPECT_LE(digits(ours, a.ptr), std::max(digits(std_text, b.ptr), 1)) << std::string(ours, a.ptr);
  }
}

TEST(FloatText, FallbackWritesRangeEndsAsDeclared) {
  struct Case {
    double v;
    std::chars_format format;
    const char* text;
  };
  for (const Case& c : {Case{1000000, std::chars_format::fixed, "1000000"}, Case{0.01, std::chars_format::fixed, "0.01"},
                        Case{-360, std::chars_format::fixed, "-360"}, Case{1e300, std::chars_format::general, "1e+300"}}) {
    char out[64];
    const auto r = fallback::ToChars(std::begin(out), std::end(out), c.v, c.format);
    ASSERT_EQ(r.ec, std::errc());
    EXPECT_EQ(std::string(out, r.ptr), c.text);
  }
  char tiny[3];
  EXPECT_EQ(fallback::ToChars(std::begin(tiny), std::end(tiny), 123456.0).ec, std::errc::value_too_large);
}

TEST(FloatText, FallbackReadsAsFromCharsDoes) {
  // Accepted, refused, stopped early, out of range: the same verdict, end and value.
  for (const char* text : {"1.5", "-0.25", "1e3", "3.4028235e38", "inf", "-inf", "nan", "12abc", "0x10", " 1", "+1", "",
                           "-", "abc", ".5", "5.", "1e", "1e400", "-1e400", "1e-400"}) {
    const std::string s(text);
    double ours = 7, theirs = 7;
    const auto a = fallback::FromChars(s.data(), s.data() + s.size(), ours);
    const auto b = std::from_chars(s.data(), s.data() + s.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << s << '"';
    EXPECT_EQ(a.ptr - s.data(), b.ptr - s.data()) << '"' << s << '"';
    if (a.ec == std::errc() && b.ec == std::errc() && !std::isnan(theirs)) {
      EXPECT_EQ(ours, theirs) << '"' << s << '"';
    }
  }
  for (const char* text : {"0.1", "1e39", "16777217", "1e-46"}) {
    const std::string s(text);
    float ours = 7, theirs = 7;
    const auto a = fallback::FromChars(s.data(), s.data() + s.size(), ours);
    const auto b = std::from_chars(s.data(), s.data() + s.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << s << '"';
    if (a.ec == std::errc() && b.ec == std::errc()) {
      EXPECT_EQ(ours, theirs) << '"' << s << '"';
    }
  }
}

}  // namespace
}  // namespace rd::text
