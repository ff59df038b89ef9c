/*
 * The non-template half of the JSON coding: the codec templates call these readers for plain
 * values and these Fail functions to word their faults. A reader assigns its output only after the
 * checks pass, and a fault returns the result of ctx.Fail, so callers can pass the false straight
 * up. Floats are written by way of their decimal text.
 */
#include "platform/json/codec.h"

#include <cxxabi.h>

#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "platform/core/float_text.h"

namespace rd::json::detail {

// The enum probe reads signatures as the compiler spells them: should a compiler spell them
// otherwise, every enum would seem to declare nothing (or everything). Fail the build instead.
namespace {
// The fixed 16-bit type makes -129 and 256 valid values to probe, one step beyond the lowest and
// highest enumerators.
enum class ProbeCheck : std::int16_t { Lowest = -128, Zero = 0, Seven = 7, Highest = 255 };
static_assert(IsDeclaredValue<ProbeCheck>(-128) && IsDeclaredValue<ProbeCheck>(0) && IsDeclaredValue<ProbeCheck>(7) &&
              IsDeclaredValue<ProbeCheck>(255));
static_assert(!IsDeclaredValue<ProbeCheck>(-129) && !IsDeclaredValue<ProbeCheck>(-1) &&
              !IsDeclaredValue<ProbeCheck>(1) && !IsDeclaredValue<ProbeCheck>(256));
}  // namespace

// Only numbers show their value; other kinds give just their type, which keeps a long string or a
// whole object out of the message.
std::string Found(const Document& j) {
  if (j.is_number()) return "got " + j.dump();
  return std::string("got ") + j.type_name();
}

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
  // mangled name is used.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

double FloatToNumber(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char text[64];
  const auto written = rd::text::ToChars(std::begin(text), std::end(text), value);
  double number = 0.0;
  // Widening 0.1f directly would give about 0.100000001490116; parsing its text "0.1" as a double
  // gives 0.1.
  rd::text::FromChars(text, written.ptr, number);
  return number;
}

bool ReadFloat(const Document& in, float& out, ReadContext& ctx) {
  if (in.is_number()) {
    const double v = in.get<double>();
    // Tested as a double before narrowing, since converting an out-of-range double to float is
    // undefined. 1e39 is refused, while 1e-50 passes and becomes 0.
    if (std::fabs(v) <= FLT_MAX) {
      out = static_cast<float>(v);
      return true;
    }
    return ctx.Fail("expected a float, " + Found(in) + ", out of range");
  }
  return ctx.Fail("expected a number, " + Found(in));
}

bool ReadDouble(const Document& in, double& out, ReadContext& ctx) {
  if (!in.is_number()) return ctx.Fail("expected a number, " + Found(in));
  out = in.get<double>();
  return true;
}

bool ReadString(const Document& in, std::string& out, ReadContext& ctx) {
  if (!in.is_string()) return ctx.Fail("expected a string, " + Found(in));
  out = in.get_ref<const std::string&>();
  return true;
}

bool ReadBool(const Document& in, bool& out, ReadContext& ctx) {
  if (!in.is_boolean()) return ctx.Fail("expected true or false, " + Found(in));
  out = in.get<bool>();
  return true;
}

namespace {
std::string JoinNames(const std::string_view* names, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) joined += ", ";
    joined += names[i];
  }
  return joined;
}
}  // namespace

namespace {
// Range ends as a declaration writes them: 1000000 and 0.01, not 1e+06; 1e+300 stays short.
std::string NumberText(double v) {
  char text[64];
  const auto format = std::fabs(v) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  const auto written = rd::text::ToChars(std::begin(text), std::end(text), v, format);
  return std::string(text, written.ptr);
}
}  // namespace

bool FailRange(const Document& in, const FieldName& field, ReadContext& ctx) {
  // An infinite end leaves that side open, and the message names only the ends that are set: a
  // minimum of 0 alone gives "must be at least 0, got -1".
  const bool low = field.min != -std::numeric_limits<double>::infinity();
  const bool high = field.max != std::numeric_limits<double>::infinity();
  std::string range;
  if (low && high) range = "within [" + NumberText(field.min) + ", " + NumberText(field.max) + "]";
  else if (low) range = "at least " + NumberText(field.min);
  else range = "at most " + NumberText(field.max);
  return ctx.Fail("must be " + range + ", " + Found(in));
}

bool FailUnknownField(ReadContext& ctx, std::string_view key, const std::type_info& record,
                      const std::vector<std::string_view>& fields) {
  // Held in a variable so that the key's scope is still open when Fail runs below.
  auto scope = ctx.At(key);
  std::string message = "unknown field \"" + std::string(key) + "\" of " + TypeName(record);
  message += fields.empty() ? " (it has no fields)"
                            : " (fields: " + JoinNames(fields.data(), fields.size()) + ")";
  return ctx.Fail(std::move(message));
}

bool FailUnknownEnumName(ReadContext& ctx, std::string_view name, std::string_view expected,
                         const std::string_view* names, std::size_t count) {
  // The codec takes a name or a number, so the message offers both, as in "expected one of Idle,
  // Run or a 32-bit integer".
  return ctx.Fail("unknown name \"" + std::string(name) + "\", expected one of " +
                  JoinNames(names, count) + " or " + std::string(expected));
}

bool FailReference(ReadContext& ctx, std::string_view id, const std::type_info& expected,
                   const Object* found) {
  const std::string quoted = "\"" + std::string(id) + "\"";
  const std::string wanted = TypeName(expected);
  // Must be tested before found: without a resolver the codec passes null as well, and the message
  // would wrongly blame the id.
  if (!ctx.resolver) {
    return ctx.Fail("cannot resolve reference " + quoted + " to a " + wanted +
                    ": references are not resolvable here");
  }
  if (!found) return ctx.Fail("no object with id " + quoted + " (expected a " + wanted + ")");
  // typeid of a dereferenced polymorphic object gives its dynamic type, so the message names the
  // actual class and not Object.
  return ctx.Fail("object " + quoted + " is a " + TypeName(typeid(static_cast<const Object&>(*found))) + ", expected a " +
                  wanted);
}

}  // namespace rd::json::detail
