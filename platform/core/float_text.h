#pragma once
// Floating-point numbers to and from text, as std::to_chars / std::from_chars do them: the
// shortest text that reads back to the same value, and reading that accepts no leading
// blanks, no '+' and no hexadecimal. Some standard libraries (the browser build's) lack the
// floating-point overloads; there the same contract is kept with fmt and strtod.

#include <charconv>
#include <string_view>
#include <system_error>

namespace rd::text {

namespace fallback {
// Always built, so a desktop test can hold them to the standard library's results.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
// Only fixed and general are given (what the engine writes); fixed may fall back to
// scientific beyond what fixed shows at the shortest length.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
}  // namespace fallback

#if defined(__cpp_lib_to_chars)
inline std::to_chars_result ToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
inline std::to_chars_result ToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  return std::to_chars(first, last, value, format);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
#else
using fallback::FromChars;
using fallback::ToChars;
#endif

}  // namespace rd::text
