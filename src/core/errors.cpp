/*
 * Turns error codes into names, messages and exceptions through one constant table. Compile-time
 * checks tie each entry's position to its code's value, so a lookup is a range test and an index.
 * For a value outside the table the noexcept lookups return a fallback, while the throwing path
 * raises std::logic_error.
 */
#include "core/errors.hpp"

#include <cstddef>

namespace ravelin {
namespace {

struct CodeText {
  ErrorCode code;
  const char* name;
  const char* message;
};

#define RAVELIN_ERROR_TEXT(NAME, VALUE, MESSAGE) {ErrorCode::NAME, #NAME, MESSAGE},
constexpr CodeText code_texts[] = {RAVELIN_ERROR_CODES(RAVELIN_ERROR_TEXT)};
#undef RAVELIN_ERROR_TEXT

constexpr std::size_t code_count = sizeof(code_texts) / sizeof(code_texts[0]);
static_assert(code_count == error_code_count, "one count of the codes");

// The table is indexed by code, so the values must run 0, 1, 2, ... in order.
constexpr bool numbered_in_order() {
  for (std::size_t i = 0; i < code_count; ++i) {
    // A gap or duplicate stops the build: values 0, 1, 3 fail at i = 2.
    if (static_cast<std::size_t>(code_texts[i].code) != i) return false;
  }
  return true;
}
static_assert(numbered_in_order(), "error codes must be numbered 0, 1, 2, ... in list order");

// Taken as unsigned so that negative values fall outside the table too.
bool in_range(ErrorCode code) noexcept {
  // -1 becomes 4294967295, far past the last index, 22.
  return static_cast<std::uint32_t>(code) < code_count;
}

std::string error_message(ErrorCode code, const std::string& detail) {
  if (!in_range(code)) {
    throw std::logic_error("ravelin: unhandled ErrorCode value " +
                           std::to_string(static_cast<std::int32_t>(code)));
  }
  // The detail replaces the fixed message whole; it is not appended.
  if (code == ErrorCode::backend_failure && !detail.empty()) return detail;
  return code_texts[static_cast<std::size_t>(code)].message;
}

}  // namespace

const char* error_code_message(ErrorCode code) noexcept {
  return in_range(code) ? code_texts[static_cast<std::size_t>(code)].message : nullptr;
}

const char* error_code_name(ErrorCode code) noexcept {
  return in_range(code) ? code_texts[static_cast<std::size_t>(code)].name
                        : "unknown_error";
}

void throw_error(ErrorCode code) { throw_error(code, std::string()); }

void throw_error(ErrorCode code, const std::string& detail) {
  // error_message runs first, so a bad code's std::logic_error leaves before any RavelinError
  // exists.
  throw RavelinError(code, error_message(code, detail));
}

}  // namespace ravelin
