#pragma once
// The rule analytics services apply to design event names: 1 to 5 parts separated by ':',
// each part 1 to 64 characters from letters, digits, space and -_.()!? (ASCII only).

#include <string>
#include <string_view>

namespace rd::analytics {

inline constexpr int kMaxEventNameParts = 5;
inline constexpr int kMaxEventNamePartLength = 64;

// Empty when `name` is acceptable; otherwise why it is not, ready for the error log.
std::string EventNameError(std::string_view name);

}  // namespace rd::analytics
